// The Object menu's commands through the command table: what each does to a three-object
// picture, its undo label, undo and redo, the enable rules and the refusals with their messages.
#include <QAction>

#include <gtest/gtest.h>

#include "document/object_commands.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

// A w x h object whose pixels are opaque inside (left, top, right, bottom) and transparent
// elsewhere; an empty inner rectangle makes it fully transparent.
RefPtr<CImageObject> Obj(const char* name, int x, int y, int w, int h, Rect opaque, bool selected,
                         std::uint32_t bgra = 0xFF2040C0) {
    auto buffer = MakeRef<CPixelBuffer>();
    DibPtr dib = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(dib.get());
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) v.Row(py)[px] = opaque.Contains(px, py) ? bgra : 0x00FFFFFFu;
    buffer->SetDib(std::move(dib));
    buffer->SetName(name);
    buffer->SetSelected(selected);
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(x, y);
    object->SetVisible(true);
    return object;
}

// Bottom to top: "name x,y wxh" with "+" when visible and "*" when selected.
std::string Describe(const CPicture& p, bool marks = true) {
    std::string out;
    for (const auto& o : p.objects) {
        const Size s = o->GetSize();
        out += o->Buffer()->Name() + " " + std::to_string(o->X()) + "," + std::to_string(o->Y()) +
               " " + std::to_string(s.width) + "x" + std::to_string(s.height) +
               (o->Visible() ? "+" : "") + (marks && o->Selected() ? "*" : "") + ";";
    }
    return out;
}

class ObjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.canvasWidth = 20;
        doc.canvasHeight = 10;
        // A (bottom) and B are selected; B has a transparent border of 2 pixels; C is on top.
        doc.objects.AddTail(Obj("A", 0, 0, 10, 5, {0, 0, 10, 5}, true).get());
        doc.objects.AddTail(Obj("B", 5, 1, 8, 8, {2, 2, 6, 6}, true).get());
        doc.objects.AddTail(Obj("C", 10, 2, 6, 6, {0, 0, 6, 6}, false).get());
        doc.objects.Head()->SetTransparency(40);
        RegisterObjectCommands(commands, [this] { return &doc; });
        RegisterDocumentCommands(undoCommands, [this] { return &doc; });
    }
    std::string UndoLabel() const {
        const CUndoAction* a = const_cast<CMirabelDoc&>(doc).history().PeekUndo();
        return a ? a->Label() : std::string();
    }

    DocEnvironment env;
    CMirabelDoc doc{env.context};
    CommandTable commands;
    CommandTable undoCommands;
};

struct CommandCase {
    int id;
    const char* label;
    const char* after;
};

TEST_F(ObjectCommandsTest, EachCommandChangesTheStackAndUndoRedoExchangeIt) {
    const CommandCase cases[] = {
        {cmd::kObjectNew, "Undo new object",
         "A 0,0 10x5+;B 5,1 8x8+;C 10,2 6x6+;Obj - 1 0,0 20x10+*;"},
        {cmd::kObjectDuplicate, "Undo duplicate object(s)",
         "A 0,0 10x5+;B 5,1 8x8+;Obj - 1 0,0 10x5+*;Obj - 2 5,1 8x8+*;C 10,2 6x6+;"},
        {cmd::kObjectDelete, "Undo delete object(s)", "C 10,2 6x6+;"},
        {cmd::kObjectTrim, "Undo trim Object(s)", "A 0,0 10x5+*;B 7,3 4x4+*;C 10,2 6x6+;"},
        {cmd::kObjectCombine, "Undo combine as single object", " 0,0 13x9+*;C 10,2 6x6+;"},
        {cmd::kObjectMakeSingle, "Undo make frame as single object",
         "A 0,0 10x5;B 5,1 8x8;C 10,2 6x6;Obj - 1 0,0 20x10+*;"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.label);
        doc.history().Clear();
        doc.objects.RemoveAll();
        SetUp();
        env.namer.Reset();
        const std::string before = Describe(doc, false);
        commands.UpdateAll();
        ASSERT_TRUE(commands.Action(c.id)->isEnabled());
        commands.Execute(c.id);
        EXPECT_EQ(Describe(doc), c.after);
        EXPECT_EQ(UndoLabel(), c.label);
        EXPECT_TRUE(doc.IsModified());
        const std::string done = Describe(doc, false);

        undoCommands.Execute(cmd::kEditUndo);
        EXPECT_EQ(Describe(doc, false), before);
        undoCommands.Execute(cmd::kEditRedo);
        EXPECT_EQ(Describe(doc, false), done);
        EXPECT_EQ(UndoLabel(), c.label);
    }
}

TEST_F(ObjectCommandsTest, DuplicatesAreOpaqueCopiesAndDeleteKeepsTheObjectsForUndo) {
    CImageObject* a = doc.objects.At(0);
    a->SetLocked(true);
    commands.Execute(cmd::kObjectDuplicate);
    const CImageObject* copy = doc.objects.At(2);
    EXPECT_EQ(copy->Transparency(), 0) << "a copy is drawn opaque whatever its source";
    EXPECT_TRUE(copy->Locked());
    EXPECT_NE(copy->Buffer(), a->Buffer());
    EXPECT_EQ(copy->Buffer()->GetPixel(3, 3), a->Buffer()->GetPixel(3, 3));

    commands.Execute(cmd::kObjectDelete);  // the two copies
    EXPECT_EQ(doc.objects.Count(), 3u);
    undoCommands.Execute(cmd::kEditUndo);
    EXPECT_EQ(doc.objects.At(2), copy) << "undo brings back the same objects";
}

TEST_F(ObjectCommandsTest, CombineMergesTheVisibleSelectedWithTheirTransparency) {
    // C joins the selection but is hidden: it is removed, not merged.
    doc.objects.At(2)->Buffer()->SetSelected(true);
    doc.objects.At(2)->SetVisible(false);
    commands.Execute(cmd::kObjectCombine);
    ASSERT_EQ(doc.objects.Count(), 1u);
    const CImageObject* merged = doc.objects.Head();
    EXPECT_EQ(merged->Transparency(), 0);
    // A's pixel, outside B: its transparency 40 is baked into the alpha.
    EXPECT_EQ(merged->Buffer()->GetPixel(1, 1) >> 24, 255u - 40u);
    // Inside B's opaque square: B's pixel.
    EXPECT_EQ(merged->Buffer()->GetPixel(8, 4), 0xFF2040C0u);
}

TEST_F(ObjectCommandsTest, RefusalsShowTheirMessagesAndRecordNothing) {
    // Trim where nothing has a transparent border.
    doc.objects.At(1)->Buffer()->SetSelected(false);
    commands.Execute(cmd::kObjectTrim);
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Selected object(s) has/have no excess transparent border!");
    EXPECT_EQ(doc.history().UndoCount(), 0u);

    // A fully transparent object among them: no message, an entry that changes nothing.
    doc.objects.AddTail(Obj("Empty", 0, 0, 4, 4, {}, true).get());
    const std::string before = Describe(doc);
    commands.Execute(cmd::kObjectTrim);
    EXPECT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(UndoLabel(), "Undo trim Object(s)");
    EXPECT_EQ(Describe(doc), before);

    // Combine where every selected object is hidden.
    doc.ClearSelection();
    doc.objects.At(0)->Buffer()->SetSelected(true);
    doc.objects.At(1)->Buffer()->SetSelected(true);
    doc.objects.At(0)->SetVisible(false);
    doc.objects.At(1)->SetVisible(false);
    commands.Execute(cmd::kObjectCombine);
    ASSERT_EQ(env.ui.messages.size(), 2u);
    EXPECT_EQ(env.ui.messages[1].text, "The selection must have at least one visible object!");
    EXPECT_EQ(doc.objects.Count(), 4u);
    EXPECT_EQ(doc.history().UndoCount(), 1u);
}

TEST_F(ObjectCommandsTest, EnableRulesFollowTheSelectedRowsAndTheVisibleObjects) {
    auto enabled = [this](int id) {
        commands.UpdateAll();
        return commands.Action(id)->isEnabled();
    };
    EXPECT_TRUE(enabled(cmd::kObjectCombine));  // two rows selected
    doc.objects.At(1)->Buffer()->SetSelected(false);
    EXPECT_FALSE(enabled(cmd::kObjectCombine));
    EXPECT_TRUE(enabled(cmd::kObjectDuplicate));
    // With "Visible only", a hidden object has no row.
    env.settings.ShowAllItems = 0;
    doc.objects.At(0)->SetVisible(false);
    EXPECT_FALSE(enabled(cmd::kObjectDuplicate));
    EXPECT_FALSE(enabled(cmd::kObjectDelete));
    EXPECT_FALSE(enabled(cmd::kObjectTrim));
    EXPECT_TRUE(enabled(cmd::kObjectMakeSingle));  // B and C visible
    doc.objects.At(1)->SetVisible(false);
    EXPECT_FALSE(enabled(cmd::kObjectMakeSingle));
    EXPECT_TRUE(enabled(cmd::kObjectNew));

    CommandTable none;
    RegisterObjectCommands(none, [] { return static_cast<CMirabelDoc*>(nullptr); });
    none.UpdateAll();
    EXPECT_FALSE(none.Action(cmd::kObjectNew)->isEnabled());
}

}  // namespace
}  // namespace mirabel
