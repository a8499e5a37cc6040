/*
 * Takes a Save As command from its id to a written file. RegisterExportCommands binds each row of
 * ExportCommands to RunExportCommand, which proposes a name, lets AskExport show the dialog and
 * then has WriteExport pick the writer. Options reach the writer by two routes: dialogs with
 * StoreOptions put them in AppSettings, while the path, BMP colours and hot spot travel in Chosen.
 * WriteExport therefore relies on AskExport having returned true first. A cancelled dialog or an
 * empty path ends the run before any progress is shown.
 */
#include "formats/dialogs/export_commands.h"

#include <QFileInfo>

#include <memory>
#include <vector>

#include "dispatch/dispatch.h"
#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "formats/dialogs/bmp_export_dialog.h"
#include "formats/dialogs/cursor_export_dialog.h"
#include "formats/dialogs/export_file_dialog.h"
#include "formats/dialogs/gif_export_dialog.h"
#include "formats/dialogs/jpg_export_dialog.h"
#include "formats/dialogs/save_dialog_setup.h"
#include "formats/dialogs/tga_export_dialog.h"
#include "formats/dialogs/tiff_export_dialog.h"
#include "formats/gif_writer.h"
#include "formats/icon_writer.h"
#include "formats/psd.h"
#include "platform/codec/image.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/services/failure.h"
#include "platform/services/out_of_memory.h"
#include "platform/settings/settings.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// Adapts ReduceColorQuantity to the three-argument function handed to WriteGifFile, with the last
// two arguments fixed at nullptr and 0.
DibPtr ReduceForGif(const std::uint8_t* dib, int bitCount, int maxColors) {
    return ReduceColorQuantity(dib, bitCount, maxColors, nullptr, 0);
}

// Packs y into the upper and x into the lower 16 bits: (1, 8) becomes 0x00080001. The masks keep a
// negative or oversized x from spilling into y.
std::uint32_t HotSpotValue(Point p) {
    return (static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) |
           static_cast<std::uint32_t>(p.x & 0xFFFF);
}

// Keeps the low 24 bits of the setting and drops its top byte, so 0xFF102030 becomes 0x00102030.
std::uint32_t Background(const AppSettings& settings) {
    return static_cast<std::uint32_t>(settings.DefaultBackgroundColor) & 0x00FFFFFFu;
}

// The flags SaveWithCodec passes on. A .gif name reaches the GIF writer, whose flag is the
// Interlace setting rather than the command's own flags (85 would otherwise mean interlaced).
std::uint32_t CodecFlags(const std::string& path, std::uint32_t flags, const AppSettings& s) {
    // With Interlace off, flags of 90 become 0 for a GIF extension and stay 90 for every other
    // one.
    return UpperExtension(path) == "GIF" ? (s.Interlace ? 1u : 0u) : flags;
}

// What the dialog chose besides the settings.
struct Chosen {
    QString path;
    // Set by the BMP branch of AskExport and read by the BMP case of WriteExport; elsewhere the
    // default is left unused.
    BmpColors bmpColors = BmpColors::kTrueColors;
    // Set for CUR and ANI only; the SaveWithCodec calls get the picture's initial hot spot
    // instead.
    Point hotSpot;
};

// Shows the format's dialog; false when cancelled. On OK the options are in the settings.
bool AskExport(const ExportCommandDef& c, const CPicture& picture, AppSettings& settings,
               const QString& proposed, QWidget* parent, Chosen& chosen) {
    const QString filter = QString::fromLatin1(c.filter);
    const QString ext = QString::fromLatin1(c.extension);
    switch (c.format) {
        case ExportFormat::Jpg:
        case ExportFormat::Png:
        case ExportFormat::Pcx:
        case ExportFormat::Tiff:
        case ExportFormat::Tga:
        case ExportFormat::Bmp: {
            // PNG and PCX use the base dialog itself and the other four a subclass, so running the
            // dialog, taking the path and storing the options are written once for all six.
            std::unique_ptr<CExportFileDialog> dialog;
            if (c.format == ExportFormat::Jpg)
                dialog = std::make_unique<CJpgExportDialog>(picture, settings, filter, ext,
                                                            proposed, parent);
            else if (c.format == ExportFormat::Tiff)
                dialog = std::make_unique<CTiffExportDialog>(picture, settings, filter, ext,
                                                             proposed, parent);
            else if (c.format == ExportFormat::Tga)
                dialog = std::make_unique<CTgaExportDialog>(picture, settings, filter, ext,
                                                            proposed, parent);
            else if (c.format == ExportFormat::Bmp)
                dialog = std::make_unique<CBmpExportDialog>(picture, settings, filter, ext,
                                                            proposed, parent);
            else
                dialog = std::make_unique<CExportFileDialog>(picture, settings, filter, ext,
                                                             proposed, parent);
            if (dialog->exec() != QDialog::Accepted) return false;
            chosen.path = SelectedSavePath(*dialog);
            // An empty path counts as a cancel, and it is checked before StoreOptions so that the
            // settings stay as they were.
            if (chosen.path.isEmpty()) return false;
            dialog->StoreOptions(settings);
            // The BMP colour choice is handed on in Chosen, not read from the settings. The cast
            // gives null for the other five formats, which keep the default.
            if (auto* bmp = dynamic_cast<CBmpExportDialog*>(dialog.get()))
                chosen.bmpColors = bmp->colors();
            return true;
        }
        case ExportFormat::Gif: {
            // Kept apart from the group above, as this dialog is constructed without the picture;
            // the order of accept, path check and store is the same.
            CGifExportDialog dialog(settings, filter, ext, proposed, parent);
            if (dialog.exec() != QDialog::Accepted) return false;
            chosen.path = SelectedSavePath(dialog);
            if (chosen.path.isEmpty()) return false;
            dialog.StoreOptions(settings);
            return true;
        }
        case ExportFormat::Cur:
        case ExportFormat::Ani: {
            CCursorExportDialog dialog(picture, filter, ext, proposed, parent);
            if (dialog.exec() != QDialog::Accepted) return false;
            chosen.path = SelectedSavePath(dialog);
            // Copied out now because the dialog is destroyed on return. Nothing is written to the
            // settings for these two formats.
            chosen.hotSpot = dialog.hotSpot();
            return !chosen.path.isEmpty();
        }
        case ExportFormat::Ico:
        case ExportFormat::Psd: {
            // These two formats have no options to ask for, so a plain file dialog is set up and
            // only the path is taken.
            QFileDialog dialog(parent);
            SetUpSaveDialog(dialog, filter, ext, proposed);
            if (dialog.exec() != QDialog::Accepted) return false;
            chosen.path = SelectedSavePath(dialog);
            return !chosen.path.isEmpty();
        }
    }
    // Each enumerator returns inside the switch; only a value outside the enum gets here, and it
    // counts as a cancel.
    return false;
}

// The writer of each command, with the options as the settings now hold them.
bool WriteExport(ExportFormat format, const CPicture& picture, const AppSettings& s,
                 const Chosen& chosen, ProgressSink* progress, Failure* failure) {
    const std::string path = chosen.path.toStdString();
    // SaveWithCodec takes a hot spot for whatever it writes, so the image formats pass this one.
    // The CUR and ANI cases use the one chosen in their dialog.
    const Point defaultHotSpot = InitialHotSpot(picture.canvasWidth, picture.canvasHeight);
    switch (format) {
        case ExportFormat::Jpg:
            return SaveWithCodec(picture, path,
                                 CodecFlags(path, static_cast<std::uint32_t>(s.JPGQuality), s),
                                 defaultHotSpot, progress, Background(s), failure);
        case ExportFormat::Gif:
            // Calls the GIF writer directly, so Interlace is passed as it is and CodecFlags is not
            // involved.
            return WriteGifFile(picture, path, s.Interlace != 0, ReduceForGif, progress, failure);
        case ExportFormat::Png:
        case ExportFormat::Pcx:
            return SaveWithCodec(picture, path, CodecFlags(path, 85, s), defaultHotSpot, progress,
                                 Background(s), failure);
        case ExportFormat::Tiff:
            return SaveWithCodec(picture, path,
                                 CodecFlags(path, static_cast<std::uint32_t>(s.TIFFEncodeMode), s),
                                 defaultHotSpot, progress, Background(s), failure);
        case ExportFormat::Tga: {
            // Two independent bits: RLE adds 1 and bottom-up adds 2, so both together give 3.
            // CodecFlags still replaces them when the path has a GIF extension.
            const std::uint32_t flags =
                (s.TGAEncodingRLE ? 1u : 0u) | (s.BottomUpOrientation ? 2u : 0u);
            return SaveWithCodec(picture, path, CodecFlags(path, flags, s), defaultHotSpot,
                                 progress, Background(s), failure);
        }
        case ExportFormat::Ico:
            // Icons and cursors share one writer: here true comes with a hot spot value of 0,
            // below false comes with the packed hot spot.
            return WriteIconFile(picture, path, true, 0, progress, failure);
        case ExportFormat::Cur:
            return WriteIconFile(picture, path, false, HotSpotValue(chosen.hotSpot), progress,
                                 failure);
        case ExportFormat::Ani:
            return WriteAnimatedCursorFile(picture, path, HotSpotValue(chosen.hotSpot), progress,
                                           failure);
        case ExportFormat::Psd:
            return WriteLayeredPsd(picture, path, Background(s), progress, failure);
        case ExportFormat::Bmp:
            return SaveBmp(picture, path, chosen.bmpColors, progress, Background(s), failure);
    }
    return false;
}

}  // namespace

const std::vector<ExportCommandDef>& ExportCommands() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<ExportCommandDef> commands = {
        {ExportFormat::Jpg, cmd::kSaveAsJpg, ".jpg",
         "JPG (JPEG File Interchange Format)|*.jpg;*.jpeg||"},
        {ExportFormat::Gif, cmd::kSaveAsGif, ".gif", "GIF (Graphics Interchange Format)|*.gif||"},
        {ExportFormat::Png, cmd::kSaveAsPng, ".png", "PNG (Portable Network Graphics)|*.png||"},
        {ExportFormat::Pcx, cmd::kSaveAsPcx, ".pcx", "PCX (PC Paintbrush)|*.pcx||"},
        {ExportFormat::Tiff, cmd::kSaveAsTiff, ".tif",
         "TIFF (Tag Image File Format)|*.tif;*tiff||"},
        {ExportFormat::Tga, cmd::kSaveAsTga, ".tga", "TGA Files (Targa File Format)|*.tga||"},
        {ExportFormat::Ico, cmd::kSaveAsIco, ".ico", "ICO (Windows Icons)|*.ico||"},
        {ExportFormat::Cur, cmd::kSaveAsCur, ".cur", "CUR (Windows Cursors)|*.cur||"},
        {ExportFormat::Ani, cmd::kSaveAsAni, ".ani", "ANI (Windows Animator Cursors)|*.ani||"},
        {ExportFormat::Psd, cmd::kSaveAsPsd, ".psd", "PSD (Photoshop File Format)|*.psd||"},
        {ExportFormat::Bmp, cmd::kSaveAsBmp, ".bmp", "BMP (Windows Bitmap)|*.bmp;*.dib||"},
    };
    return commands;
}

QString ProposedExportName(const QString& documentPath, const QString& extension) {
    // Without a path the dialog starts with an empty name (a bare ".jpg" would name a hidden
    // file); the default extension is still added to whatever the user types.
    if (documentPath.isEmpty()) return QString();
    const QFileInfo info(documentPath);
    const QString name = info.fileName();
    // The dot is looked for in the file name only, so a dot in a folder name is not taken for an
    // extension: "/a.b/photo" gives "/a.b/photo.jpg". Only the last one counts: "shot.1.png" gives
    // "shot.1.jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    // The folder part is cut from the original string by length, so its spelling and separators
    // are kept.
    return documentPath.left(documentPath.size() - name.size()) + base + extension;
}

void RunExportCommand(const ExportCommandDef& command, CMirabelDoc& document, QWidget* parent) {
    AppSettings* settings = document.context().settings;
    // The dialogs and writers take the settings by reference, so without them the command ends
    // before showing anything.
    if (!settings) return;
    const QString proposed =
        ProposedExportName(document.path(), QString::fromLatin1(command.extension));
    Chosen chosen;
    if (!AskExport(command, document, *settings, proposed, parent, chosen)) return;

    DocumentUi* ui = document.context().ui;
    // Begun only after the dialog, since the text needs the chosen name. Without a UI the writers
    // receive a null sink.
    ProgressSink* progress =
        ui ? ui->BeginProgress(QStringLiteral("Saving file ") + QFileInfo(chosen.path).fileName())
           : nullptr;
    Failure failure;
    // FailOnAllocation and the writer are given the same failure object, so the message below has
    // one place to take its reason from.
    const bool ok = FailOnAllocation(&failure, [&] {
        return WriteExport(command.format, document, *settings, chosen, progress, &failure);
    });
    // Ends the progress on success and failure alike, and before the message box, which would
    // otherwise open while the progress is still showing.
    if (ui) ui->EndProgress();
    if (!ok && ui)
        ui->MessageBox(QStringLiteral("Save to file %1 fail!").arg(chosen.path).toStdString(),
                       "Error", MessageIcon::Error, MessageButtons::Ok, failure.Reason());
}

void RegisterExportCommands(CommandTable& commands, std::function<CMirabelDoc*()> activeDocument,
                            std::function<QWidget*()> dialogParent) {
    for (const ExportCommandDef& c : ExportCommands()) {
        // The row and both functions are captured by value, so the handler does not depend on the
        // arguments of this call still existing. The document is asked for at each run: the
        // command acts on the one active then, and does nothing when there is none.
        commands.Register(c.id, [c, activeDocument, dialogParent] {
            if (CMirabelDoc* document = activeDocument())
                RunExportCommand(c, *document, dialogParent ? dialogParent() : nullptr);
        });
    }
}

}  // namespace mirabel
