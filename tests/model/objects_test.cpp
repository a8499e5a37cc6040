/*
 * Exercises the picture model from the bottom up: pixel buffers that own a bitmap block, image
 * objects that hold a buffer, ordered object lists, and the picture that queries and moves its
 * listed objects. Ownership is checked through reference counts and a destruction counter.
 * Selection and names are set on an object's buffer, while position, visibility and locking are
 * set on the object itself, so the picture tests change both.
 */
#include <gtest/gtest.h>

#include "model/picture.h"
#include "support/objects.h"

using namespace mirabel;

namespace {

// Counts destructions so tests can see when the last reference went.
struct Counted : CImageObject {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    // The counter is reached through a pointer, so it must outlive the lists that may destroy the
    // object.
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};

RefPtr<CPixelBuffer> Buffer(std::int32_t w, std::int32_t h, std::uint32_t fill) {
    auto b = MakeRef<CPixelBuffer>();
    b->SetDib(test::SolidDib(w, h, fill));
    return b;
}

// The returned RefPtr is itself a holder, so the object survives being removed from a list while
// the test keeps it.
RefPtr<CImageObject> Object(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            std::uint32_t fill, bool visible = true) {
    return test::MakeObject(test::SolidDib(w, h, fill), {.x = x, .y = y, .visible = visible});
}

}  // namespace

TEST(PixelBuffer, SetDibReturnsTheOldBlockAndKeepsFieldsInStep) {
    CPixelBuffer b;
    DibPtr first = CreateDib(3, 2, 32, 0);
    // Taken before the move, because the DibPtr is empty afterwards and the address is needed to
    // recognise the block when it comes back.
    const std::uint8_t* firstRaw = first.get();
    // A new buffer has no block to hand back, so the result is empty.
    EXPECT_FALSE(b.SetDib(std::move(first)));
    EXPECT_EQ(b.Width(), 3u);
    EXPECT_EQ(b.Height(), 2u);
    EXPECT_EQ(b.BitCount(), 32u);
    EXPECT_EQ(b.Bits(), DibBits(b.Dib()));
    DibPtr kept = b.SetDib(CreateDib(5, 1, 32, 0));
    EXPECT_EQ(kept.get(), firstRaw);  // the caller keeps the old block, still valid
    EXPECT_EQ(DibWidth(kept.get()), 3);
    EXPECT_EQ(b.Width(), 5u);
    // Clearing the block also resets the width and the bits pointer, so neither describes the
    // released memory.
    b.SetDib(nullptr);
    EXPECT_EQ(b.Width(), 0u);
    EXPECT_EQ(b.Bits(), nullptr);
}

TEST(PixelBuffer, GetPixelOutsideIsZero) {
    auto b = Buffer(2, 2, 0xFF112233);
    EXPECT_EQ(b->GetPixel(1, 1), 0xFF112233u);
    // One point just past each edge; in a 2 by 2 buffer the last valid coordinate is 1.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}};
    for (auto [x, y] : outside) EXPECT_EQ(b->GetPixel(x, y), 0u);
}

TEST(ObjectList, ReferenceCountsFollowTheHolders) {
    int deaths = 0;
    // The test keeps plain pointers and no references, so the lists decide how long both objects
    // live.
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    CObjectList list;
    list.AddTail(a);
    list.AddTail(b);
    list.AddTail(a);  // already there: nothing changes
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(a->RefCount(), 1);

    CObjectList snapshot;  // an undo action's copy
    snapshot.CopyFrom(list);
    EXPECT_EQ(a->RefCount(), 2);
    list.RemoveAll();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_TRUE(snapshot.SameOrder(snapshot));

    list.CopyFrom(snapshot);
    EXPECT_EQ(list.At(0), a);
    EXPECT_EQ(list.At(1), b);  // the same objects come back, not copies
    // Before this, both lists hold both objects. Removing a here leaves it to the snapshot, whose
    // RemoveAll then destroys it, while b survives in the list: one death, then two.
    list.RemoveAt(0);
    snapshot.RemoveAll();
    EXPECT_EQ(deaths, 1);
    list.RemoveAll();
    EXPECT_EQ(deaths, 2);
}

TEST(ObjectList, BufferLookupAndInsertion) {
    CObjectList list;
    auto a = Object(0, 0, 1, 1, 0xFF000000), b = Object(0, 0, 1, 1, 0xFF000000),
         c = Object(0, 0, 1, 1, 0xFF000000);
    list.AddTail(a.get());
    list.AddTail(c.get());
    // The list goes from a, c to a, b, c, which is why c's buffer is found at index 2 below.
    list.InsertAfter(0, b.get());
    EXPECT_EQ(list.At(1), b.get());
    EXPECT_EQ(list.FindByBuffer(c->Buffer()), 2u);
    EXPECT_FALSE(list.FindByBuffer(nullptr));
    list.InsertBefore(0, c.get());  // already present
    EXPECT_EQ(list.Count(), 3u);
}

TEST(ImageObject, ReleasesItsBuffer) {
    auto buf = Buffer(1, 1, 0);
    {
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(buf.get());
        EXPECT_EQ(buf->RefCount(), 2);
    }
    EXPECT_EQ(buf->RefCount(), 1);
}

TEST(Picture, QueriesOnAnEmptyPicture) {
    CPicture p;
    EXPECT_EQ(p.HitTestVisible({0, 0}), nullptr);
    EXPECT_EQ(p.HitTestSelected({0, 0}), nullptr);
    EXPECT_EQ(p.FrontmostVisible(), nullptr);
    EXPECT_EQ(p.CountSelectedVisible(), 0);
    EXPECT_EQ(p.CountVisible(), 0);
    // Must simply return when there is no first object to show.
    p.ShowFirstObject();
}

TEST(Picture, HitTestingSeesThroughTransparentPixels) {
    CPicture p;
    auto back = Object(0, 0, 4, 4, 0xFF0000FF);
    auto front = Object(2, 2, 4, 4, 0xFF00FF00);
    // Clearing the front object's first pixel lets the hit at (2, 2) reach the object behind.
    // Objects added later lie in front.
    View32(front->Buffer()->Dib()).Row(0)[0] = 0;  // canvas (2, 2) is transparent in front
    p.objects.AddTail(back.get());
    p.objects.AddTail(front.get());
    EXPECT_EQ(p.HitTestVisible({3, 3}), front.get());
    EXPECT_EQ(p.HitTestVisible({2, 2}), back.get());
    EXPECT_EQ(p.HitTestVisible({5, 5}), front.get());
    // The front object covers 2 to 5 on both axes, since the right and bottom edges are exclusive.
    EXPECT_EQ(p.HitTestVisible({6, 6}), nullptr);
    EXPECT_EQ(p.HitTestVisible({-1, 0}), nullptr);

    // Selected-object hit test falls back to the front-most selected visible object.
    back->Buffer()->SetSelected(true);
    // The point is outside the back object, which spans 0 to 3, and the front one isn't selected,
    // so the fallback answers.
    EXPECT_EQ(p.HitTestSelected({5, 5}), back.get());
    EXPECT_EQ(p.HitTestSelected({1, 1}), back.get());
    // An invisible selected object is neither counted nor hit nor moved.
    front->Buffer()->SetSelected(true);
    front->SetVisible(false);
    EXPECT_EQ(p.CountSelectedVisible(), 1);
    EXPECT_EQ(p.HitTestSelected({4, 4}), back.get());
    p.MoveSelected(3, -1);
    EXPECT_EQ(back->Position(), (Point{3, -1}));
    EXPECT_EQ(front->Position(), (Point{2, 2}));
    // Locking the hidden front object must not count, although it is selected; the lock matters
    // once a visible selected object has it.
    front->SetLocked(true);
    EXPECT_FALSE(p.AnySelectedLocked());
    back->SetLocked(true);
    EXPECT_TRUE(p.AnySelectedLocked());
    p.ClearSelection();
    EXPECT_EQ(p.CountSelectedVisible(), 0);
}

TEST(Picture, MoveSelectedInvalidatesOldAndNewRectangles) {
    struct Recorder : PictureObserver {
        std::vector<Rect> rects;
        void InvalidateCanvasRect(const Rect& r) override { rects.push_back(r); }
    } rec;
    CPicture p;
    p.SetObserver(&rec);
    auto o = Object(1, 1, 2, 2, 0xFF000000);
    o->Buffer()->SetSelected(true);
    p.objects.AddTail(o.get());
    p.MoveSelected(5, 0);
    ASSERT_EQ(rec.rects.size(), 2u);
    // Right and bottom are exclusive: left 1 plus width 2 gives 3. The old area is reported first,
    // then the new one 5 to the right, so both the vacated and the newly covered parts get
    // redrawn.
    EXPECT_EQ(rec.rects[0], (Rect{1, 1, 3, 3}));
    EXPECT_EQ(rec.rects[1], (Rect{6, 1, 8, 3}));
}

TEST(Picture, NamingRestartsPerDocumentAndResetClears) {
    ObjectNamer namer;
    CPicture p;
    p.SetNamer(&namer);
    // Both start hidden, so the visibility checks below show what ShowFirstObject changed.
    auto a = Object(0, 0, 1, 1, 0, false), b = Object(0, 0, 1, 1, 0, false);
    p.objects.AddTail(a.get());
    p.objects.AddTail(b.get());
    p.NameAllObjects();
    EXPECT_EQ(a->Buffer()->Name(), "Obj - 1");
    EXPECT_EQ(b->Buffer()->Name(), "Obj - 2");
    // Naming two objects used up numbers 1 and 2 of the shared namer.
    EXPECT_EQ(namer.NextObjectName(), "Obj - 3");
    namer.Reset();
    EXPECT_EQ(namer.NextObjectName(), "Obj - 1");
    p.ShowFirstObject();
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(b->Visible());

    p.canvasWidth = 9;
    p.frameDelay = 3;
    p.Reset();
    EXPECT_EQ(p.objects.Count(), 0u);
    EXPECT_EQ(p.canvasWidth, 0);
    EXPECT_EQ(p.frameDelay, 20u);
    EXPECT_EQ(p.gifControlFlags, 0x08);
    EXPECT_EQ(p.gifImageFlags, 0x80);
    // Reset dropped the list's reference along with the settings.
    EXPECT_EQ(a->RefCount(), 1);  // only the test holds it now
}
