// Command identifiers shared by menus, toolbars and accelerators.
#pragma once

namespace mirabel::cmd {

// File
inline constexpr int kFileNew = 57600;
// A command id is a key in CommandTable, so two commands with one number would share an action and
// the later registration would replace the earlier handler.
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFilePageSetup = 57606;  // "Print Setup..."
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
// Entry i, counted from 0, has id kFileMruFirst + i, so the third file is 57618. Keep 57617 to
// 57619 free of other commands.
inline constexpr int kFileMruFirst = 57616;  // the recent-file list, four ids from here
inline constexpr int kAppExit = 57665;
inline constexpr int kFileOpenAvi = 32776;
inline constexpr int kAddImages = 32772;
inline constexpr int kAddAvi = 32777;
// The save commands lie between 32946 and 32957 but are not listed in numeric order, and 32949 is
// not defined here. Compare with the names rather than with a range.
inline constexpr int kSaveAsJpg = 32946;
inline constexpr int kSaveAsGif = 32947;
inline constexpr int kSaveAsBmp = 32957;
inline constexpr int kSaveAsPsd = 32956;
inline constexpr int kSaveAsPng = 32948;
inline constexpr int kSaveAsTiff = 32951;
inline constexpr int kSaveAsTga = 32952;
inline constexpr int kSaveAsPcx = 32950;
inline constexpr int kSaveAsIco = 32953;
inline constexpr int kSaveAsCur = 32954;
inline constexpr int kSaveAsAni = 32955;

// Edit
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCopyMerged = 32943;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditClear = 57632;  // "&Delete" in the menu, "Erase" on the toolbar
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditUnselectAll = 32773;
inline constexpr int kEditInvert = 32895;
inline constexpr int kResizeImage = 32810;
inline constexpr int kPreferences = 32865;

// Object
inline constexpr int kObjectNew = 32929;
inline constexpr int kObjectDuplicate = 32930;
inline constexpr int kObjectDelete = 32931;
inline constexpr int kObjectTrim = 32934;
inline constexpr int kObjectCombine = 32941;
inline constexpr int kObjectMakeSingle = 32942;
inline constexpr int kObjectProperties = 32945;

// The layout page's buttons (the options panel's first page); they have no menu items.
inline constexpr int kMoveForward = 33101;
// The page's ids run without a gap from 33101 to 33111: four moves, four alignments, three
// centrings.
inline constexpr int kMoveBackward = 33102;
inline constexpr int kMoveToFront = 33103;
inline constexpr int kMoveToBack = 33104;
inline constexpr int kAlignLeft = 33105;
inline constexpr int kAlignRight = 33106;
// Bottom comes before top, so an id computed from a side index must use the order left, right,
// bottom, top.
inline constexpr int kAlignBottom = 33107;
inline constexpr int kAlignTop = 33108;
inline constexpr int kCenterHorizontally = 33109;
inline constexpr int kCenterVertically = 33110;
inline constexpr int kCenterBoth = 33111;

// Transform
inline constexpr int kGray = 32805;
// The numbers do not follow the angle: 180 degrees is 32814 and right 45 is 32815. Map each id to
// its angle explicitly.
inline constexpr int kRotateLeft45 = 32812;
inline constexpr int kRotateLeft90 = 32813;
inline constexpr int kRotate180 = 32814;
inline constexpr int kRotateRight45 = 32815;
inline constexpr int kRotateRight90 = 32816;
inline constexpr int kRotateCustom = 32817;
inline constexpr int kMirrorHorizontal = 32819;
inline constexpr int kMirrorVertical = 32820;
// Far from the rest of its group: a test for 32805 to 32832 would miss this command and would also
// take in kResizeImage, 32810.
inline constexpr int kBrightnessContrast = 32944;
inline constexpr int kAdjustRgb = 32824;
inline constexpr int kAdjustHsl = 32825;
inline constexpr int kBlur = 32826;
inline constexpr int kGaussianBlur = 32827;
inline constexpr int kSharpness = 32828;
inline constexpr int kEmboss = 32829;
inline constexpr int kSunspot = 32831;
inline constexpr int kNegative = 32832;

// View
inline constexpr int kViewActualSize = 32922;
// The id for factor n is kZoomIn2 + n - 2, so 5x is 32911. The range ends directly below
// kZoomOut2, so an upper bound one too high would take 1/2x for an enlargement.
inline constexpr int kZoomIn2 = 32908;   // 2x .. 8x: 32908 .. 32914
// The id for 1/n is kZoomOut2 + n - 2, so 1/4x is 32917. The next number after 1/8x is already
// kViewActualSize.
inline constexpr int kZoomOut2 = 32915;  // 1/2x .. 1/8x: 32915 .. 32921
inline constexpr int kViewMainToolbar = 59392;
inline constexpr int kViewDrawingToolbar = 32923;
inline constexpr int kViewOptionsPanel = 32959;
inline constexpr int kViewObjectsPanel = 32924;
inline constexpr int kViewStatusBar = 59393;

// Tools (drawing toolbar)
inline constexpr int kToolDefault = 32876;
inline constexpr int kToolRectSelect = 32877;
inline constexpr int kToolEllipseSelect = 32878;
// Out of numeric step with its neighbours: the other selection tools are 32877 to 32879, and 32880
// and 32881 are the text tool and the pencil.
inline constexpr int kToolLassoSelect = 32883;
inline constexpr int kToolMagicWand = 32879;
inline constexpr int kToolText = 32880;
inline constexpr int kToolPencil = 32881;
inline constexpr int kToolErase = 32884;
inline constexpr int kToolFloodFill = 32885;
inline constexpr int kToolPickColor = 32886;
inline constexpr int kToolRectangle = 32887;
inline constexpr int kToolEllipse = 32888;
inline constexpr int kToolPolygon = 32889;
inline constexpr int kToolZoomIn = 32891;
inline constexpr int kToolZoomOut = 32892;
// A separate command from kViewActualSize, with its own action, handler and check state.
inline constexpr int kToolActualSize = 32890;

// Window
inline constexpr int kWindowNew = 57648;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;

// Help
inline constexpr int kHelpTopics = 57667;
inline constexpr int kContextHelp = 57669;  // the toolbar's Help button, Shift+F1
inline constexpr int kAppAbout = 57664;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;

}  // namespace mirabel::cmd
