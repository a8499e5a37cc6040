/*
 * Offers one radio button per TIFF compression code and previews what the chosen code does to the
 * picture. The buttons come from a fixed table, and clicking one stores its code and renders the
 * preview again. For JPEG and the two CCITT codes the merged canvas goes through the TIFF writer
 * and reader in memory; the other codes use the base class's preview.
 */
#include "formats/dialogs/tiff_export_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include <sys/mman.h>
#include <unistd.h>

#include "dispatch/dispatch.h"
#include "effects/depth.h"
#include "platform/codec/codec.h"
#include "platform/settings/settings.h"

namespace mirabel {

namespace {

struct Choice {
    const char* text;
    std::uint32_t code;
};
// The order here is the order of the buttons in the grid.
constexpr Choice kChoices[] = {
    {"&None", kTiffNone},
    {"CCITT Group &3", kTiffCcittG3},
    {"CCITT Group &4", kTiffCcittG4},
    {"&LZW", kTiffLzw},
    {"&Deflate", kTiffDeflate},
    {"&JPEG", kTiffJpeg},
    {"&Adobe Deflate", kTiffAdobeDeflate},
};

// The image through the TIFF writer and reader, in memory.
DibPtr RoundTrip(const std::uint8_t* dib, std::uint32_t compression) {
    const int fd = ::memfd_create("mirabel-tiff-preview", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    // The writer gets a duplicate, and fd is kept for reading the result back. Duplicates share
    // one file position, so the size is taken by seeking to the end and the read names its offset
    // 0 explicitly.
    const int writeFd = ::dup(fd);
    DibPtr result;
    if (writeFd >= 0 && WriteTiffToFd(writeFd, dib, compression)) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // An empty file or a short read leaves the result null, and the preview falls back to the
        // canvas.
        if (size > 0) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            if (::pread(fd, bytes.data(), bytes.size(), 0) == size)
                result = LoadTiffMemory(bytes.data(), bytes.size());
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

CTiffExportDialog::CTiffExportDialog(const CPicture& picture, const AppSettings& settings,
                                     const QString& filter, const QString& defaultExtension,
                                     const QString& proposed, QWidget* parent)
    : CExportFileDialog(picture, settings, filter, defaultExtension, proposed, parent),
      compression_(static_cast<std::uint32_t>(settings.TIFFEncodeMode)) {
    auto* group = new QGroupBox(QStringLiteral("Compression"), optionsPane());
    auto* grid = new QGridLayout(group);
    int i = 0;
    for (const Choice& c : kChoices) {
        auto* button = new QRadioButton(QString::fromLatin1(c.text), group);
        // A stored code missing from the table checks no button, and compression_ keeps that code
        // until a button is clicked.
        button->setChecked(c.code == compression_);
        // Fills columns of four from the top: index 3 goes to row 3 of column 0, index 4 to row 0
        // of column 1.
        grid->addWidget(button, i % 4, i / 4);
        buttons_.emplace_back(c.code, button);
        const std::uint32_t code = c.code;
        connect(button, &QRadioButton::clicked, this, [this, code] {
            // A click on the button already chosen also arrives here and needs no new preview.
            if (code == compression_) return;
            compression_ = code;
            RefreshPreview();
        });
        ++i;
    }
    optionsLayout()->addWidget(group);
}

QRadioButton* CTiffExportDialog::Button(std::uint32_t code) const {
    for (const auto& [c, button] : buttons_)
        if (c == code) return button;
    return nullptr;
}

DibPtr CTiffExportDialog::RenderPreview() const {
    // The lossless codes keep the picture as it is; JPEG and the bilevel codes change it.
    if (compression_ != kTiffJpeg && compression_ != kTiffCcittG3 && compression_ != kTiffCcittG4)
        return CExportFileDialog::RenderPreview();
    const std::uint8_t* canvas = Canvas();
    if (!canvas) return nullptr;
    // The writer is handed 24-bit pixels for the bilevel codes too.
    DibPtr rgb = ConvertTo24Bit(canvas, nullptr, 0);
    if (!rgb) return CopyDib(canvas);
    DibPtr written = RoundTrip(rgb.get(), compression_);
    return written ? std::move(written) : CopyDib(canvas);
}

void CTiffExportDialog::StoreOptions(AppSettings& settings) const {
    CExportFileDialog::StoreOptions(settings);
    settings.TIFFEncodeMode = static_cast<std::int32_t>(compression_);
}

}  // namespace mirabel
