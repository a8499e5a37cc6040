/*
 * Turns a command id into an icon. One table gives each listed id the base name of an SVG in the
 * compiled-in resources and, for standard commands, a freedesktop theme name. The path lookup
 * builds a resource path from the first name; the icon lookup loads that path and passes it on as
 * the fallback when an icon theme is in use. The resources must be registered before a path is
 * opened, so the lookups see to that themselves.
 */
#include "shell/shell_icons.h"

#include <QFile>
#include <QHash>

#include "platform/framework/command_ids.h"

// The icons live in a static library; their resource block must be registered by name.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace mirabel {

namespace {

void EnsureResources() {
    // The initialiser of a local static runs once, on the first call. The comma expression lets a
    // void function take part in initialising a bool.
    static const bool done = (InitShellResources(), true);
    (void)done;
}

struct IconName {
    const char* file;   // our own, under :/icons/
    const char* theme;  // the freedesktop name, or null
};

const QHash<int, IconName>& IconNames() {
    // Ids may share a picture: both actual-size commands map to zoom-actual, so renaming an SVG
    // can affect more than one row.
    static const QHash<int, IconName> names = {
        {cmd::kFileNew, {"new", "document-new"}},
        {cmd::kFileOpen, {"open", "document-open"}},
        {cmd::kFileOpenAvi, {"open-video", nullptr}},
        {cmd::kAddImages, {"add-images", nullptr}},
        {cmd::kFileSave, {"save", "document-save"}},
        {cmd::kFilePrint, {"print", "document-print"}},
        {cmd::kEditUndo, {"undo", "edit-undo"}},
        {cmd::kEditRedo, {"redo", "edit-redo"}},
        {cmd::kEditCut, {"cut", "edit-cut"}},
        {cmd::kEditCopy, {"copy", "edit-copy"}},
        {cmd::kEditPaste, {"paste", "edit-paste"}},
        {cmd::kEditClear, {"erase-selection", nullptr}},
        {cmd::kResizeImage, {"resize", nullptr}},
        {cmd::kAdjustRgb, {"adjust-rgb", nullptr}},
        {cmd::kAdjustHsl, {"adjust-hsl", nullptr}},
        {cmd::kGaussianBlur, {"gaussian-blur", nullptr}},
        {cmd::kSharpness, {"sharpness", nullptr}},
        {cmd::kEmboss, {"emboss", nullptr}},
        {cmd::kContextHelp, {"help", "help-contents"}},
        {cmd::kHelpTopics, {"help", "help-contents"}},
        {cmd::kToolDefault, {"tool-default", nullptr}},
        {cmd::kToolRectSelect, {"tool-rect-select", nullptr}},
        {cmd::kToolEllipseSelect, {"tool-ellipse-select", nullptr}},
        {cmd::kToolLassoSelect, {"tool-lasso", nullptr}},
        {cmd::kToolMagicWand, {"tool-magic-wand", nullptr}},
        {cmd::kToolText, {"tool-text", nullptr}},
        {cmd::kToolPencil, {"tool-pencil", nullptr}},
        {cmd::kToolErase, {"tool-eraser", nullptr}},
        {cmd::kToolFloodFill, {"tool-flood-fill", nullptr}},
        {cmd::kToolPickColor, {"tool-pick-color", nullptr}},
        {cmd::kToolRectangle, {"tool-rectangle", nullptr}},
        {cmd::kToolEllipse, {"tool-ellipse", nullptr}},
        {cmd::kToolPolygon, {"tool-polygon", nullptr}},
        {cmd::kToolZoomIn, {"zoom-in", "zoom-in"}},
        {cmd::kToolZoomOut, {"zoom-out", "zoom-out"}},
        {cmd::kToolActualSize, {"zoom-actual", "zoom-original"}},
        {cmd::kViewActualSize, {"zoom-actual", "zoom-original"}},
    };
    return names;
}

}  // namespace

QIcon AppIcon() {
    EnsureResources();
    // Has to follow the registration: the static is built once, and later calls do not look for
    // the file again.
    static const QIcon icon(QStringLiteral(":/icons/mirabel.svg"));
    return icon;
}

QString CommandIconPath(int id) {
    EnsureResources();
    const auto it = IconNames().constFind(id);
    if (it == IconNames().constEnd()) return QString();
    // For example, kToolActualSize gives :/icons/zoom-actual.svg, while its theme name is
    // zoom-original.
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(it->file));
}

QIcon CommandIcon(int id) {
    const auto it = IconNames().constFind(id);
    if (it == IconNames().constEnd()) return QIcon();
    // CommandIconPath also registers the resources, which nothing earlier in this function does.
    // The icon is built even when a theme is in use, because fromTheme returns it if the theme
    // lacks the name.
    const QIcon own(CommandIconPath(id));
    if (it->theme && !QIcon::themeName().isEmpty())
        return QIcon::fromTheme(QLatin1String(it->theme), own);
    return own;
}

}  // namespace mirabel
