// Delete, Cut, Copy, Copy Merged and Paste through the command table and the system clipboard:
// clearing the selected area, the question and the messages, the labels, the block on the
// clipboard, the stacking order of pasted objects, malformed blocks and foreign images.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include "document/clipboard_exchange.h"
#include "model/composite.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/doc_test_support.h"
#include "support/memory_limit.h"
#include "view/mirabel_view.h"
#include "view/tools/edit_commands.h"
#include "view/tools/rect_select_tool.h"

namespace mirabel {
namespace {

class AnsweringUi : public testing::FakeDocumentUi {
public:
    MessageAnswer answer = MessageAnswer::Yes;
    int questions = 0;
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons, const std::string& informative) override {
        if (buttons == MessageButtons::YesNo) {
            ++questions;
            EXPECT_EQ(text, kClearQuestion);
            return answer;
        }
        return FakeDocumentUi::MessageBox(text, caption, icon, buttons, informative);
    }
};

RefPtr<CImageObject> Object(const char* name, int w, int h, Point at, std::uint32_t color,
                            std::uint8_t transparency = 0) {
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(CreateFilledDib(w, h, color, 255));
    buffer->SetName(name);
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(at.x, at.y);
    object->SetVisible(true);
    object->SetTransparency(transparency);
    return object;
}

std::uint32_t PixelAt(const CImageObject& o, int x, int y) {
    return ConstView32(o.Buffer()->Dib()).Row(y)[x];
}

class EditCommandsTest : public ::testing::Test {
protected:
    testing::DocEnvironment env;
    AnsweringUi ui;
    std::unique_ptr<CMirabelDoc> doc;
    std::unique_ptr<CMirabelView> view;
    CommandTable commands;
    RefPtr<CImageObject> a, b;

    void SetUp() override {
        env.context.ui = &ui;
        doc = std::make_unique<CMirabelDoc>(env.context);
        doc->canvasWidth = 100;
        doc->canvasHeight = 80;
        // A: 40 x 20 at (10, 10), red. B: 20 x 20 at (60, 40), blue, transparency 40.
        a = Object("A", 40, 20, {10, 10}, 0x0000FF);
        b = Object("B", 20, 20, {60, 40}, 0xFF0000, 40);
        doc->objects.AddTail(a.get());
        doc->objects.AddTail(b.get());
        view = std::make_unique<CMirabelView>(doc.get());
        view->resize(300, 300);
        view->show();
        QApplication::processEvents();
        view->SetTool(ToolMode::RectSelect, std::make_unique<RectSelectTool>());
        RegisterEditCommands(commands, [this] { return view.get(); });
        QGuiApplication::clipboard()->clear();
    }
    void Select(std::initializer_list<CImageObject*> which) {
        doc->ClearSelection();
        for (CImageObject* o : which) o->Buffer()->SetSelected(true);
    }
    void Area(const Rect& r) {
        view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(SelectionRegion::FromRect(r)));
    }
    bool Enabled(int id) {
        commands.Update(id);
        return commands.Action(id)->isEnabled();
    }
    std::string Names() const {
        std::string s;
        for (const auto& o : doc->objects) s += o->Buffer()->Name() + (o->Selected() ? "* " : " ");
        return s;
    }
};

TEST_F(EditCommandsTest, ClearingTheArea) {
    struct Case {
        const char* name;
        int command;
        Rect area;
        Rect after;  // A's rectangle afterwards
        const char* undo;
    };
    const Case cases[] = {
        // The left half cleared: the right half stays, moved right and shrunk.
        {"left half", cmd::kEditClear, {0, 0, 30, 80}, {30, 10, 50, 30}, "Undo delete"},
        {"top rows, by Cut", cmd::kEditCut, {0, 0, 100, 15}, {10, 15, 50, 30}, "Undo cut"},
        // The whole object cleared: it stays, transparent, at its size and place.
        {"whole object", cmd::kEditClear, {5, 5, 55, 35}, {10, 10, 50, 30}, "Undo delete"},
    };
    for (const Case& c : cases) {
        Select({a.get()});
        Area(c.area);
        ASSERT_TRUE(Enabled(c.command)) << c.name;
        commands.Execute(c.command);
        EXPECT_EQ(a->GetRect(), c.after) << c.name;
        EXPECT_EQ(doc->UndoMenuText(), QString::fromUtf8(c.undo)) << c.name;
        EXPECT_TRUE(doc->IsModified());
        const bool cleared = c.after == Rect{10, 10, 50, 30};
        EXPECT_EQ(AlphaOf(PixelAt(*a, 0, 0)), cleared ? 0 : 255) << c.name;
        // Colour channels stay as they were.
        EXPECT_EQ(PixelAt(*a, 0, 0) & 0xFFFFFF, 0xFF0000u) << c.name;
        EXPECT_EQ(b->GetRect(), (Rect{60, 40, 80, 60})) << c.name;  // not selected
        doc->OnEditUndo();
        EXPECT_EQ(a->GetRect(), (Rect{10, 10, 50, 30})) << c.name;
        EXPECT_EQ(AlphaOf(PixelAt(*a, 0, 0)), 255) << c.name;
    }
    EXPECT_EQ(ui.questions, 3);
    // Cut put the top rows of A on the clipboard before clearing them.
    EXPECT_TRUE(ClipboardOffersPicture());
}

TEST_F(EditCommandsTest, NothingToClearOrAnswerNo) {
    Select({a.get()});
    Area({70, 0, 90, 10});  // touches no selected object
    commands.Execute(cmd::kEditClear);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kEmptyAreaMessage);
    EXPECT_EQ(doc->history().UndoCount(), 0u);
    commands.Execute(cmd::kEditCopy);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, kEmptyAreaMessage);
    EXPECT_FALSE(ClipboardOffersPicture());
    commands.Execute(cmd::kEditCopyMerged);
    EXPECT_EQ(ui.messages.size(), 3u);

    ui.answer = MessageAnswer::No;
    Area({0, 0, 30, 80});
    commands.Execute(cmd::kEditClear);
    commands.Execute(cmd::kEditCut);
    EXPECT_EQ(a->GetRect(), (Rect{10, 10, 50, 30}));
    EXPECT_EQ(doc->history().UndoCount(), 0u);
    EXPECT_FALSE(ClipboardOffersPicture());

    // Without a visible selected object the commands are disabled.
    Select({});
    for (int id : {cmd::kEditClear, cmd::kEditCut, cmd::kEditCopy, cmd::kEditCopyMerged})
        EXPECT_FALSE(Enabled(id)) << id;
    Select({a.get()});
    a->SetVisible(false);
    EXPECT_FALSE(Enabled(cmd::kEditCopy));
}

TEST_F(EditCommandsTest, DeleteAndCutWithoutAnAreaRemoveTheSelectedObjects) {
    for (int command : {cmd::kEditClear, cmd::kEditCut}) {
        Select({a.get()});
        commands.Execute(command);
        EXPECT_EQ(Names(), "B ");
        EXPECT_EQ(doc->UndoMenuText(),
                  QString::fromUtf8(command == cmd::kEditCut ? "Undo cut" : "Undo delete"));
        doc->OnEditUndo();
        EXPECT_EQ(Names(), "A* B ");
    }
}

TEST_F(EditCommandsTest, CopyAndPasteKeepTransparenciesAndStackingOrder) {
    Select({a.get(), b.get()});
    commands.Execute(cmd::kEditCopy);
    // The clipboard holds the block of both whole images, bottom first.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data(QString::fromLatin1(kClipboardMimeType));
    const std::vector<std::uint8_t> expected =
        WriteClipboardBlock({{a->Buffer()->Dib(), 0}, {b->Buffer()->Dib(), 40}});
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
    EXPECT_FALSE(data->hasImage());  // the private format alone

    // With B selected: the items go directly above B, the first item highest.
    Select({b.get()});
    env.namer.Reset();
    ASSERT_TRUE(Enabled(cmd::kEditPaste));
    commands.Execute(cmd::kEditPaste);
    EXPECT_EQ(Names(), "A B Obj - 2* Obj - 1* ");
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo paste"));
    EXPECT_EQ(view->mode(), ToolMode::Default);  // back to the default tool
    const CImageObject* first = doc->objects.At(3);
    const CImageObject* second = doc->objects.At(2);
    EXPECT_EQ(first->Position(), (Point{0, 0}));
    EXPECT_EQ(first->Transparency(), 0);
    EXPECT_EQ(second->Transparency(), 40);
    EXPECT_EQ(first->GetRect(), (Rect{0, 0, 40, 20}));
    EXPECT_TRUE(first->Visible());
    doc->OnEditUndo();
    EXPECT_EQ(Names(), "A B* ");

    // With nothing selected they go on top in item order.
    Select({});
    commands.Execute(cmd::kEditPaste);
    EXPECT_EQ(Names(), "A B Obj - 3* Obj - 4* ");
}

TEST_F(EditCommandsTest, CopyWithAnAreaAndCopyMerged) {
    // A and B overlap in the area's box only partly; the pieces are cut to it.
    Select({a.get(), b.get()});
    Area({40, 20, 70, 50});
    commands.Execute(cmd::kEditCopy);
    std::vector<ClipboardItem> items = TakeClipboardItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(DibWidth(items[0].dib.get()), 10);  // A's columns 40..50
    EXPECT_EQ(DibHeight(items[0].dib.get()), 10);
    EXPECT_EQ(DibWidth(items[1].dib.get()), 10);  // B's columns 60..70
    EXPECT_EQ(items[1].transparency, 40);

    commands.Execute(cmd::kEditCopyMerged);
    items = TakeClipboardItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].transparency, 0);
    // The union of both pieces: (40, 20) .. (70, 50).
    EXPECT_EQ(DibWidth(items[0].dib.get()), 30);
    EXPECT_EQ(DibHeight(items[0].dib.get()), 30);
    const ConstDib32View merged = ConstView32(items[0].dib.get());
    EXPECT_EQ(merged.Row(0)[0], 0xFFFF0000u);     // A, red
    EXPECT_EQ(AlphaOf(merged.Row(0)[25]), 0);     // neither
    EXPECT_EQ(AlphaOf(merged.Row(25)[25]), 215);  // B with its transparency
}

TEST_F(EditCommandsTest, MalformedBlocksAndForeignImages) {
    // A block of another version pastes nothing and says nothing.
    std::vector<std::uint8_t> block = WriteClipboardBlock({{a->Buffer()->Dib(), 0}});
    block[7] = '1';
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kClipboardMimeType),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(Enabled(cmd::kEditPaste));
    commands.Execute(cmd::kEditPaste);
    EXPECT_EQ(doc->objects.Count(), 2u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc->history().UndoCount(), 0u);

    // A 32-bit image from another program pastes fully opaque.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 0));
    QGuiApplication::clipboard()->setImage(image);
    ASSERT_TRUE(Enabled(cmd::kEditPaste));
    commands.Execute(cmd::kEditPaste);
    ASSERT_EQ(doc->objects.Count(), 3u);
    const CImageObject* pasted = doc->objects.Tail();
    EXPECT_EQ(pasted->GetRect(), (Rect{0, 0, 3, 2}));
    EXPECT_EQ(pasted->Transparency(), 0);
    EXPECT_EQ(PixelAt(*pasted, 2, 1), 0xFF0A141Eu);

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(cmd::kEditPaste));
}

TEST_F(EditCommandsTest, APictureTooLargeForTheMemoryPastesNothingAndSaysSo) {
    if (!test::kAddressLimitWorks) GTEST_SKIP() << "address-space limits do not work under ASan";
    // 64 MiB on the clipboard from another program, and, separately, in the private block.
    QImage image(4096, 4096, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    QGuiApplication::clipboard()->setImage(image);
    const auto pasteCapped = [&]() -> int {
        commands.Execute(cmd::kEditPaste);
        if (doc->objects.Count() != 2 || doc->history().UndoCount() != 0) return 11;
        if (ui.messages.size() != 1 || ui.messages[0].text != kOutOfMemoryMessage) return 12;
        return 10;
    };
    EXPECT_EQ(test::RunCapped(24ull << 20, pasteCapped), 10);

    RefPtr<CImageObject> big = Object("big", 4096, 4096, {0, 0}, 0x336699);
    std::vector<std::uint8_t> block = WriteClipboardBlock({{big->Buffer()->Dib(), 0}});
    big = nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kClipboardMimeType),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    block.clear();
    block.shrink_to_fit();
    EXPECT_EQ(test::RunCapped(24ull << 20, pasteCapped), 10);
}

}  // namespace
}  // namespace mirabel
