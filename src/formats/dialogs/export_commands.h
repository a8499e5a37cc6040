// The eleven Save As export commands: each proposes a name, shows its format's save dialog,
// stores the options after OK, writes the merged picture (PSD: one layer per object) with the
// status bar's progress, and reports a failure with "Save to file %s fail!". An export never
// changes the document.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace mirabel {

class CMirabelDoc;
class CommandTable;

enum class ExportFormat { Jpg, Gif, Png, Pcx, Tiff, Tga, Ico, Cur, Ani, Psd, Bmp };

struct ExportCommandDef {
    ExportFormat format;
    int id;
    const char* extension;  // with its dot
    const char* filter;
};

// The commands in the order of their table (JPG, GIF, PNG, PCX, TIFF, TGA, ICO, CUR, ANI, PSD,
// BMP).
const std::vector<ExportCommandDef>& ExportCommands();

// The document's path without its extension, followed by the extension; empty without a path.
QString ProposedExportName(const QString& documentPath, const QString& extension);

// Runs one export on the document; the dialog's parent is parent.
void RunExportCommand(const ExportCommandDef& command, CMirabelDoc& document, QWidget* parent);

// Registers the eleven commands (always enabled) on the active document.
void RegisterExportCommands(CommandTable& commands, std::function<CMirabelDoc*()> activeDocument,
                            std::function<QWidget*()> dialogParent);

}  // namespace mirabel
