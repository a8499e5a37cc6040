/*
 * Supplies the shell's menus, toolbars, key tables and command prompts as constant data, without
 * widgets or behaviour. Small builders in the unnamed namespace make the menu entries, and the two
 * menu bar functions nest them into trees. The tables are tied together by command id: one id can
 * appear in a menu, on a toolbar, in a key table and among the prompts. Each public function keeps
 * its table in a local static built on the first call, so they can be called in whatever order
 * suits.
 */
#include "shell/menu_table.h"

#include <QHash>

#include "platform/framework/command_ids.h"

namespace mirabel {

namespace {

using K = MenuItemKind;

// The entry keeps both pointers and does not copy the characters, so pass string literals or text
// that lives as long as the tables. An & marks the mnemonic letter. The shortcut is only text to
// show; binding the key takes a row in Accelerators().
MenuItemDef Item(int id, const char* text, const char* shortcut = "") {
    return MenuItemDef{K::Command, id, text, shortcut, {}};
}
// Separators carry id 0 and so do submenus, so test the kind before using the id.
MenuItemDef Sep() { return MenuItemDef{K::Separator, 0, "", "", {}}; }
// Takes the children by value and moves them into the entry, which saves a second copy of the
// vector. The id stays 0: a submenu's own line is no command, even when it shows a shortcut, as
// Zoom In shows +.
MenuItemDef Sub(const char* text, std::vector<MenuItemDef> children, const char* shortcut = "") {
    return MenuItemDef{K::Submenu, 0, text, shortcut, std::move(children)};
}
// One placeholder entry for the recent files. It has an id but no text, so the visible names must
// come from whoever builds the menu.
MenuItemDef Recent() { return MenuItemDef{K::RecentFiles, cmd::kFileMruFirst, "", "", {}}; }

// Returns a fresh list on each call, because the bars use it differently: NoDocumentMenus() takes
// it as the whole View menu, DocumentMenus() appends it after the zoom entries. A toggle added
// here reaches both.
std::vector<MenuItemDef> ViewToggles() {
    return {Item(cmd::kViewMainToolbar, "Main &Toolbar"),
            Item(cmd::kViewDrawingToolbar, "&Drawing Toolbar"),
            Item(cmd::kViewOptionsPanel, "&Options Panel"),
            Item(cmd::kViewObjectsPanel, "O&bjects Panel"),
            Item(cmd::kViewStatusBar, "&Status Bar")};
}

// Both menu bars place this last, so a change to Help is made once, here.
MenuDef HelpMenu() {
    return {
        "&Help",
        {Item(cmd::kHelpTopics, "&Help Topics"), Sep(), Item(cmd::kAppAbout, "&About Mirabel...")}};
}

}  // namespace

// The short bar: File, View and Help, without Save, Close, Print or the other commands that work
// on an open picture. The two File menus share no builder, so a File command wanted in both bars
// must be entered in both functions.
const std::vector<MenuDef>& NoDocumentMenus() {
    // C++ makes this first-call initialisation thread-safe. The vector is const afterwards, so
    // callers may keep references into it until static objects are destroyed at exit.
    static const std::vector<MenuDef> menus = {
        {"&File",
         {Item(cmd::kFileNew, "&New", "Ctrl+N"), Item(cmd::kFileOpen, "&Open...", "Ctrl+O"),
          Item(cmd::kFileOpenAvi, "Open A&VI File..."), Sep(),
          Item(cmd::kFilePageSetup, "P&rint Setup..."), Sep(), Recent(), Sep(),
          Item(cmd::kAppExit, "E&xit")}},
        {"&View", ViewToggles()},
        HelpMenu(),
    };
    return menus;
}

const std::vector<MenuDef>& DocumentMenus() {
    // The lambda runs once, to initialise the static. It is needed because the View menu is put
    // together in steps, which a plain braced initialiser cannot do.
    static const std::vector<MenuDef> menus = [] {
        // The zoom entries rely on seven consecutive ids from each base, where base + n stands for
        // the factor n + 2: kZoomIn2 + 3 is 5x and kZoomOut2 + 6 is 1/8x. Both ranges must stay
        // free of other commands, or two commands would share an id.
        std::vector<MenuItemDef> view = {
            Item(cmd::kViewActualSize, "Actual Size"),
            Sub("Zoom In",
                {Item(cmd::kZoomIn2, "&2x"), Item(cmd::kZoomIn2 + 1, "&3x"),
                 Item(cmd::kZoomIn2 + 2, "&4x"), Item(cmd::kZoomIn2 + 3, "&5x"),
                 Item(cmd::kZoomIn2 + 4, "&6x"), Item(cmd::kZoomIn2 + 5, "&7x"),
                 Item(cmd::kZoomIn2 + 6, "&8x")},
                "+"),
            Sub("Zoom Out",
                {Item(cmd::kZoomOut2, "1/&2x"), Item(cmd::kZoomOut2 + 1, "1/&3x"),
                 Item(cmd::kZoomOut2 + 2, "1/&4x"), Item(cmd::kZoomOut2 + 3, "1/&5x"),
                 Item(cmd::kZoomOut2 + 4, "1/&6x"), Item(cmd::kZoomOut2 + 5, "1/&7x"),
                 Item(cmd::kZoomOut2 + 6, "1/&8x")},
                "-"),
            Sep()};
        // The range-for keeps the temporary vector alive until the loop ends, so its entries can
        // be moved out instead of copied. Their order is kept, below the separator that ends the
        // zoom group.
        for (MenuItemDef& toggle : ViewToggles()) view.push_back(std::move(toggle));
        // The order of the entries is the order of the menus on the bar. The view vector is moved
        // from when its menu is made, so nothing may read it after that.
        return std::vector<MenuDef>{
            {"&File",
             {Item(cmd::kFileNew, "&New", "Ctrl+N"), Item(cmd::kFileOpen, "&Open...", "Ctrl+O"),
              Item(cmd::kFileOpenAvi, "Open A&VI File..."),
              Item(cmd::kAddImages, "Add &Image(s)..."), Item(cmd::kAddAvi, "Add A&VI..."),
              Item(cmd::kFileClose, "&Close"), Item(cmd::kFileSave, "&Save", "Ctrl+S"),
              Sub("Save &As...",
                  {Item(cmd::kSaveAsJpg, "&JPG File..."), Item(cmd::kSaveAsGif, "&GIF File..."),
                   Item(cmd::kSaveAsBmp, "&BMP File..."), Item(cmd::kSaveAsPsd, "P&SD File..."),
                   Item(cmd::kSaveAsPng, "&PNG File..."), Item(cmd::kSaveAsTiff, "&TIFF File..."),
                   Item(cmd::kSaveAsTga, "T&GA File..."), Item(cmd::kSaveAsPcx, "PC&X File..."),
                   Item(cmd::kSaveAsIco, "&ICO File..."), Item(cmd::kSaveAsCur, "&CUR File..."),
                   Item(cmd::kSaveAsAni, "&ANI File...")}),
              Sep(), Item(cmd::kFilePrint, "&Print...", "Ctrl+P"),
              Item(cmd::kFilePrintPreview, "Print Pre&view"),
              Item(cmd::kFilePageSetup, "P&rint Setup..."), Sep(), Recent(), Sep(),
              Item(cmd::kAppExit, "E&xit")}},
            {"&Edit",
             {Item(cmd::kEditUndo, "&Undo", "Ctrl+Z"), Item(cmd::kEditRedo, "&Redo", "Ctrl+Y"),
              Sep(), Item(cmd::kEditCut, "Cu&t", "Ctrl+X"), Item(cmd::kEditCopy, "&Copy", "Ctrl+C"),
              Item(cmd::kEditCopyMerged, "Copy Merged"), Item(cmd::kEditPaste, "&Paste", "Ctrl+V"),
              Item(cmd::kEditClear, "&Delete", "Del"), Sep(),
              Item(cmd::kEditSelectAll, "Select &All", "Ctrl+A"),
              Item(cmd::kEditUnselectAll, "U&nselect All"), Item(cmd::kEditInvert, "Invert"), Sep(),
              Item(cmd::kResizeImage, "Resize Image"), Item(cmd::kPreferences, "Preferences...")}},
            {"&Object",
             {Item(cmd::kObjectNew, "&New  Object"),
              Item(cmd::kObjectDuplicate, "&Duplicate Object(s)"),
              Item(cmd::kObjectDelete, "D&elete Object(s)"),
              Item(cmd::kObjectTrim, "&Trim object(s)"),
              Item(cmd::kObjectCombine, "&Combine as single object"),
              Item(cmd::kObjectMakeSingle, "&Make image as single object"),
              Item(cmd::kObjectProperties, "&Properties")}},
            {"&Transform",
             {Item(cmd::kGray, "&Gray"),
              Sub("&Rotate", {Item(cmd::kRotateLeft45, "Left 45 Degrees..."),
                              Item(cmd::kRotateLeft90, "Left 90 Degrees..."),
                              Item(cmd::kRotate180, "180 Degrees..."),
                              Item(cmd::kRotateRight45, "Right 45 Degrees..."),
                              Item(cmd::kRotateRight90, "Right 90 Degrees..."),
                              Item(cmd::kRotateCustom, "Custom Angle...")}),
              Sub("&Mirror", {Item(cmd::kMirrorHorizontal, "Mirror &horizontally"),
                              Item(cmd::kMirrorVertical, "Mirror &vertically")}),
              Item(cmd::kBrightnessContrast, "&Brightness/Contrast..."),
              Item(cmd::kAdjustRgb, "&Red/Green/Blue..."),
              Item(cmd::kAdjustHsl, "&Hue/Saturation/Lightness..."), Item(cmd::kBlur, "Bl&ur..."),
              Item(cmd::kGaussianBlur, "G&aussian Blur..."), Item(cmd::kSharpness, "&Sharpness..."),
              Item(cmd::kEmboss, "&Emboss..."), Item(cmd::kSunspot, "Sunsp&ot..."),
              Item(cmd::kNegative, "&Negative")}},
            {"&View", std::move(view)},
            {"&Window",
             {Item(cmd::kWindowNew, "&New Window"), Item(cmd::kWindowCascade, "&Cascade"),
              Item(cmd::kWindowTile, "&Tile"), Item(cmd::kWindowArrange, "&Arrange Icons")}},
            HelpMenu(),
        };
    }();
    return menus;
}

// Each of these commands is also in DocumentMenus() except kContextHelp, which is reached by this
// button and by Shift+F1 from Accelerators(). The list holds ids only, so it says nothing about
// grouping or separators.
const std::vector<int>& MainToolbarCommands() {
    static const std::vector<int> ids = {
        cmd::kFileNew,      cmd::kFileOpen,  cmd::kFileOpenAvi, cmd::kAddImages,  cmd::kFileSave,
        cmd::kFilePrint,    cmd::kEditUndo,  cmd::kEditRedo,    cmd::kEditCut,    cmd::kEditCopy,
        cmd::kEditPaste,    cmd::kEditClear, cmd::kResizeImage, cmd::kAdjustRgb,  cmd::kAdjustHsl,
        cmd::kGaussianBlur, cmd::kSharpness, cmd::kEmboss,      cmd::kContextHelp};
    return ids;
}

// The first thirteen tools have a key in ToolKeys(); the last three, for zoom and actual size,
// have none. kToolActualSize is a separate constant from the View menu's kViewActualSize.
const std::vector<int>& DrawingToolbarCommands() {
    static const std::vector<int> ids = {
        cmd::kToolDefault,   cmd::kToolRectSelect, cmd::kToolEllipseSelect, cmd::kToolLassoSelect,
        cmd::kToolMagicWand, cmd::kToolText,       cmd::kToolPencil,        cmd::kToolErase,
        cmd::kToolFloodFill, cmd::kToolPickColor,  cmd::kToolRectangle,     cmd::kToolEllipse,
        cmd::kToolPolygon,   cmd::kToolZoomIn,     cmd::kToolZoomOut,       cmd::kToolActualSize};
    return ids;
}

// These are plain letters or Shift with a letter; in Accelerators(), as window-wide shortcuts,
// they could take characters typed into a text field. Related tools share a letter: M and Shift+M
// for the rectangular and elliptical selections, U and Shift+U for the shapes. The tooltips in
// CommandPrompt() repeat the keys as text, such as "Lasso Selection (L)", so change both together.
const std::vector<Accelerator>& ToolKeys() {
    static const std::vector<Accelerator> keys = {
        {cmd::kToolDefault, QKeySequence(Qt::Key_V)},
        {cmd::kToolPencil, QKeySequence(Qt::Key_P)},
        {cmd::kToolErase, QKeySequence(Qt::Key_E)},
        {cmd::kToolFloodFill, QKeySequence(Qt::Key_G)},
        {cmd::kToolPickColor, QKeySequence(Qt::Key_I)},
        {cmd::kToolRectSelect, QKeySequence(Qt::Key_M)},
        {cmd::kToolEllipseSelect, QKeySequence(Qt::SHIFT | Qt::Key_M)},
        {cmd::kToolLassoSelect, QKeySequence(Qt::Key_L)},
        {cmd::kToolMagicWand, QKeySequence(Qt::Key_W)},
        {cmd::kToolText, QKeySequence(Qt::Key_T)},
        {cmd::kToolRectangle, QKeySequence(Qt::Key_U)},
        {cmd::kToolEllipse, QKeySequence(Qt::SHIFT | Qt::Key_U)},
        {cmd::kToolPolygon, QKeySequence(Qt::Key_Y)}};
    return keys;
}

// An id may occur more than once, so do not treat this as a map from command to key: Copy has
// Ctrl+C and Ctrl+Insert, Paste has Ctrl+V and Shift+Insert. A key sequence must stay unique,
// since Qt treats a shortcut with two active matches as ambiguous. The menus' shortcut texts are
// typed separately and must be kept in step with these rows.
const std::vector<Accelerator>& Accelerators() {
    static const std::vector<Accelerator> keys = {
        {cmd::kFileNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {cmd::kFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {cmd::kFileSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {cmd::kFilePrint, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {cmd::kEditUndo, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {cmd::kEditRedo, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {cmd::kEditCut, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {cmd::kEditCopy, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {cmd::kEditCopy, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {cmd::kEditPaste, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {cmd::kEditPaste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
        {cmd::kHelpTopics, QKeySequence(Qt::Key_F1)},
        {cmd::kContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {cmd::kNextPane, QKeySequence(Qt::Key_F6)},
        {cmd::kPrevPane, QKeySequence(Qt::SHIFT | Qt::Key_F6)},
    };
    return keys;
}

// For kFileNew the part before the newline, "Create a new document", is the prompt and "New" the
// tooltip. Splitting is left to the caller, which must cope with entries that have no newline,
// such as kAddAvi, where the whole text is the prompt.
QString CommandPrompt(int id) {
    // Keys must be unique, because the hash keeps one string per id. QStringLiteral prepares the
    // text at compile time, so filling the table copies no characters.
    static const QHash<int, QString> prompts = {
        {cmd::kFileNew, QStringLiteral("Create a new document\nNew")},
        {cmd::kFileOpen, QStringLiteral("Open image file\nOpen Image File")},
        {cmd::kFileOpenAvi, QStringLiteral("Open an AVI file\nOpen AVI File")},
        {cmd::kAddImages, QStringLiteral("Select image file(s) and insert\nAdd Image(s)")},
        {cmd::kAddAvi, QStringLiteral("Select a AVI file and insert")},
        {cmd::kFileSave, QStringLiteral("Save the active document\nSave")},
        {cmd::kSaveAsJpg, QStringLiteral("Save as an JPG file\nSave As An JPG File")},
        {cmd::kSaveAsGif, QStringLiteral("Save as an GIF file\nSave As An GIF File")},
        {cmd::kSaveAsPng, QStringLiteral("Save as an PNG file\nSave As An PNG File")},
        {cmd::kSaveAsPcx, QStringLiteral("Save as an PCX file\nSave As An PCX File")},
        {cmd::kSaveAsTiff, QStringLiteral("Save as an TIFF file\nSave As An TIFF File")},
        {cmd::kSaveAsTga, QStringLiteral("Save as an TGA file\nSave As An TGA File")},
        {cmd::kSaveAsIco, QStringLiteral("Save as an ICO file\nSave As An ICO File")},
        {cmd::kSaveAsCur, QStringLiteral("Save as an CUR file\nSave As An CUR File")},
        {cmd::kSaveAsAni, QStringLiteral("Save as an ANI file\nSave As An ANI File")},
        {cmd::kSaveAsPsd, QStringLiteral("Save as an PSD file\nSave As An PSD File")},
        {cmd::kSaveAsBmp, QStringLiteral("Save as an BMP file\nSave As An BMP File")},
        {cmd::kFilePrint, QStringLiteral("Print the active document\nPrint")},
        {cmd::kEditUndo, QStringLiteral("Undo the last action\nUndo")},
        {cmd::kEditRedo, QStringLiteral("Redo the previously undone action\nRedo")},
        {cmd::kEditCut, QStringLiteral("Cut the selection and put it on the Clipboard\nCut")},
        {cmd::kEditCopy, QStringLiteral("Copy the selection and put it on the Clipboard\nCopy")},
        {cmd::kEditCopyMerged,
         QStringLiteral("Merge to a single object and copy to clipboard\nCopy Merged")},
        {cmd::kEditPaste, QStringLiteral("Insert Clipboard contents\nPaste")},
        {cmd::kEditClear, QStringLiteral("Erase the selection\nErase")},
        {cmd::kEditSelectAll, QStringLiteral("Select the entire document\nSelect All")},
        {cmd::kEditUnselectAll, QStringLiteral("Unselect all\nUnselect All")},
        {cmd::kEditInvert, QStringLiteral("Invert selection\nInvert Selection")},
        {cmd::kResizeImage, QStringLiteral("Changes the size of image\nResize Image")},
        {cmd::kPreferences, QStringLiteral("Preferences\nPreferences")},
        {cmd::kObjectNew, QStringLiteral("Create a transparent object\nNew Object")},
        {cmd::kObjectDuplicate,
         QStringLiteral("Duplicate the selected objects\nDuplidate Object(s)")},
        {cmd::kObjectDelete, QStringLiteral("Delete the selected objects\nDelete Object(s)")},
        {cmd::kObjectTrim,
         QStringLiteral("Get rid of the excess transparent border\nTrim Object(s)")},
        {cmd::kObjectCombine, QStringLiteral("Combine the selected object(s) to a single object")},
        {cmd::kObjectMakeSingle, QStringLiteral("Make image as a single object")},
        {cmd::kObjectProperties, QStringLiteral("Edit object's properties\nProperties")},
        {cmd::kGray, QStringLiteral("Gray all selected objects\nGray")},
        {cmd::kRotateLeft45, QStringLiteral("Rotates all selected objects left 45 degrees")},
        {cmd::kRotateLeft90, QStringLiteral("Rotates all selected objects left 90 degrees")},
        {cmd::kRotate180, QStringLiteral("Rotates all selected objects 180 degrees")},
        {cmd::kRotateRight45, QStringLiteral("Rotates all selected objects right 45 degrees")},
        {cmd::kRotateRight90, QStringLiteral("Rotates all selected objects right 90 degrees")},
        {cmd::kRotateCustom, QStringLiteral("Rotates all selected objects a specified angle")},
        {cmd::kMirrorHorizontal, QStringLiteral("Mirrors all selected objects horizontally")},
        {cmd::kMirrorVertical, QStringLiteral("Mirrors all selected objects vertically")},
        {cmd::kAdjustRgb,
         QStringLiteral("Adjusts red and green and blue value of all pixles in image\nAdjust RGB")},
        {cmd::kAdjustHsl, QStringLiteral("Adjusts hue and saturation and lightness\nAdjust HSL")},
        {cmd::kBlur,
         QStringLiteral("Blurs selected objects by averaging the color in adjacent pixels")},
        {cmd::kGaussianBlur,
         QStringLiteral("A powerful Blur filter,with more extreme bluring applied to all "
                        "selected objects\nGaussian Blur")},
        {cmd::kSharpness,
         QStringLiteral("Increases the color difference in adjacent pixels to all selected "
                        "objects\nSharpness")},
        {cmd::kEmboss,
         QStringLiteral("Converts all selected objects to reliefs in grayscale\nEmboss")},
        {cmd::kNegative, QStringLiteral("Creates Negatives of selected object(s)\nNegative")},
        {cmd::kViewDrawingToolbar, QStringLiteral("Show or hide the drawing toolbar")},
        {cmd::kViewOptionsPanel, QStringLiteral("Show or hide options panel")},
        {cmd::kViewObjectsPanel, QStringLiteral("Show or hide objects panel")},
        {cmd::kContextHelp,
         QStringLiteral("Display help for clicked on buttons, menus and windows\nHelp")},
        {cmd::kToolDefault, QStringLiteral("Default mode\nDefault Mode (V)")},
        {cmd::kToolRectSelect, QStringLiteral("Rectangular selection\nRectangular Selection (M)")},
        {cmd::kToolEllipseSelect,
         QStringLiteral("Elliptical selection\nElliptical Selection (Shift+M)")},
        {cmd::kToolLassoSelect, QStringLiteral("Lasso selection\nLasso Selection (L)")},
        {cmd::kToolMagicWand, QStringLiteral("Magic wand selection\nMagic Wand Selection (W)")},
        {cmd::kToolText, QStringLiteral("Text\nText (T)")},
        {cmd::kToolPencil, QStringLiteral("Pencil\nPencil (P)")},
        {cmd::kToolErase, QStringLiteral("Erase\nErase (E)")},
        {cmd::kToolFloodFill, QStringLiteral("Flood fill\nFlood Fill (G)")},
        {cmd::kToolPickColor, QStringLiteral("Pick color\nPick Color (I)")},
        {cmd::kToolRectangle, QStringLiteral("Rectangle\nRectangle (U)")},
        {cmd::kToolEllipse, QStringLiteral("Ellipse\nEllipse (Shift+U)")},
        {cmd::kToolPolygon, QStringLiteral("Polygon\nPolygon (Y)")},
        {cmd::kToolZoomIn, QStringLiteral("Zoom in\nZoom In")},
        {cmd::kToolZoomOut, QStringLiteral("Zoom out\nZoom Out")},
        {cmd::kToolActualSize, QStringLiteral("Actual size\nActual Size")},
    };
    // An id that is not listed, such as kFileClose or kSunspot, gets a default-constructed empty
    // string. The returned copy shares its characters with the table.
    return prompts.value(id);
}

}  // namespace mirabel
