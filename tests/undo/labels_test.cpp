/*
 * Builds one action for each table row, sends it through a real CUndoManager and compares the menu
 * text after record, undo and redo. AllLabels pairs a factory with the wording that follows the
 * prefix, and the first test adds "Undo " or "Redo " to it. Factories are stored instead of
 * actions because the manager takes ownership of what it is given. One action whose label never
 * changes its prefix has a test of its own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/fake_document.h"
#include "undo/image_actions.h"
#include "undo/list_actions.h"
#include "undo/object_actions.h"
#include "undo/view_actions.h"

namespace mirabel {
namespace {

// The text leaves out the prefix, so one row serves for both the undo and the redo wording.
struct LabelCase {
    std::function<std::unique_ptr<CUndoAction>()> make;
    const char* text;
};

template <class T, class... A>
std::function<std::unique_ptr<CUndoAction>()> Make(A... args) {
    // Captures the arguments by value, because the factory runs long after the loop variable it
    // was built from is gone. Each call allocates a new action.
    return [=] { return std::unique_ptr<CUndoAction>(new T(args...)); };
}

std::vector<LabelCase> AllLabels() {
    std::vector<LabelCase> c{
        {Make<CShowHideAction>(), "show/hide object(s)"},
        {Make<CLockAction>(), "lock/unlock object(s)"},
        {Make<CMakeSingleAction>(), "make frame as single object"},
        {Make<COpacityAction>(), "modify opacity"},
        {Make<CPropertiesAction>(), "modify object's properties"},
        {Make<CCanvasSizeAction>(), "Resize animation"},
    };
    const char* moves[] = {"move object(s)",      "align top",
                           "align bottom",        "align left",
                           "align right",         "center vertically",
                           "center horizontally", "center vertically and horizontally"};
    // The index is cast straight to the enum, so the strings must stand in the numeric order of
    // the enumerators. For example k = 4 must be the kind labelled "align right"; a kind inserted
    // in the middle shifts every later row.
    for (std::uint32_t k = 0; k < 8; ++k)
        c.push_back({Make<CMoveObjectsAction>(static_cast<MoveObjectsKind>(k)), moves[k]});
    const char* lists[] = {"new object",
                           "duplicate object(s)",
                           "delete object(s)",
                           "combine as single object",
                           "make frame as single object",
                           "paste",
                           "delete",
                           "cut",
                           "add text",
                           "paint rectangle",
                           "paint ellipse",
                           "paint polygon",
                           "Add image file(s)",
                           "Add AVI"};
    // The bound is written by hand and has to grow together with the array above. "make frame as
    // single object" is also the text of CMakeSingleAction; the two rows test different classes.
    for (std::uint32_t k = 0; k < 14; ++k)
        c.push_back({Make<CObjectListAction>(static_cast<ObjectListKind>(k)), lists[k]});
    const char* replaces[] = {"trim Object(s)", "delete", "cut", "paint line", "flood", "rotate"};
    for (std::uint32_t k = 0; k < 6; ++k)
        c.push_back({Make<CImageReplaceAction>(static_cast<ImageReplaceKind>(k)), replaces[k]});
    // These two kinds are named directly, so their rows do not depend on the numeric order of
    // ImageKind.
    c.push_back({Make<CImageAction>(ImageKind::Erase), "erase"});
    c.push_back({Make<CImageAction>(ImageKind::Flood), "flood"});
    const char* pixels[] = {"Negative",
                            "Gray",
                            "Mirror horizontally",
                            "Mirror vertically",
                            "Adjust red/green/blue",
                            "Adjust Hue/Saturation/Lightness",
                            "Adjust Brightness/Contrast",
                            "Blur",
                            "Gaussian Blur",
                            "Sharpness",
                            "Emboss",
                            "Sunspot"};
    for (std::uint32_t k = 0; k < 12; ++k)
        c.push_back({Make<CPixelAction>(static_cast<PixelKind>(k)), pixels[k]});
    const char* reorders[] = {"move to front", "move to back", "move forward", "move backward"};
    for (std::uint32_t k = 0; k < 4; ++k)
        c.push_back({Make<CReorderAction>(static_cast<ReorderKind>(k)), reorders[k]});
    const char* selections[] = {"Rectangular Selection",
                                "Elliptic Selection",
                                "Lasso Selection",
                                "Magic Wand Selection",
                                "Select All",
                                "Unselect All",
                                "Invert"};
    for (std::uint32_t k = 0; k < 7; ++k)
        c.push_back({Make<CSelectionAction>(static_cast<SelectionKind>(k)), selections[k]});
    return c;
}

TEST(UndoLabels, EveryKindSwapsItsPrefixThroughUndoAndRedo) {
    testing::FakeDocument doc;
    const std::vector<LabelCase> cases = AllLabels();
    // 6 fixed rows + 8 moves + 14 lists + 6 replacements + 2 images + 12 pixel effects + 4
    // reorders + 7 selections = 59. A loop bound that falls behind its array shows up here.
    EXPECT_EQ(cases.size(), 59u);
    for (const LabelCase& c : cases) {
        // A new manager for each row starts with empty stacks, so the menu text can come only from
        // the action under test.
        CUndoManager m;
        doc.Record(m, c.make());
        EXPECT_EQ(m.UndoMenuText(), std::string("Undo ") + c.text);
        m.Undo();
        EXPECT_EQ(m.RedoMenuText(), std::string("Redo ") + c.text);
        m.Redo();
        EXPECT_EQ(m.UndoMenuText(), std::string("Undo ") + c.text);
    }
}

// This label reads "Undo" even while the action waits in the redo stack, so it cannot be a row of
// the table, whose check expects "Redo" there.
TEST(UndoLabels, MoveSelectionKeepsItsUndoLabelInBothStacks) {
    testing::FakeDocument doc;
    CUndoManager m;
    doc.Record(m, std::make_unique<CMoveSelectionAction>(3, 4));
    EXPECT_EQ(m.UndoMenuText(), "Undo Move Selection");
    m.Undo();
    EXPECT_EQ(m.RedoMenuText(), "Undo Move Selection");
    m.Redo();
    EXPECT_EQ(m.UndoMenuText(), "Undo Move Selection");
}

}  // namespace
}  // namespace mirabel
