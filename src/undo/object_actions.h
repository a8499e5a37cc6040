// Actions on object attributes: visibility, lock, position, transparency and the properties
// dialog's whole set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/image_object.h"
#include "model/ref_object.h"
#include "undo/undo_action.h"

namespace mirabel {

// Eye box of the objects panel. The covering flag is set when the click toggled every selected
// row and clear when it toggled one unselected row.
class CShowHideAction : public CExchangeAction {
public:
    explicit CShowHideAction(bool covering = false) : covering_(covering) { InitLabel(); }
    void RecordFlag(CImageObject* object, bool visible);
    void SetCovering(bool covering) { covering_ = covering; }
    std::string_view Text() const override { return "show/hide object(s)"; }
    std::size_t Count() const { return entries_.size(); }

protected:
    void Exchange(DocumentObserver& document) override;

private:
    struct Entry {
        RefPtr<CImageObject> object;
        bool visible;
    };
    std::vector<Entry> entries_;
    bool covering_;
};

// Lock box of the objects panel, with the same covering flag.
class CLockAction : public CExchangeAction {
public:
    explicit CLockAction(bool covering = false) : covering_(covering) { InitLabel(); }
    void RecordFlag(CImageObject* object, bool locked);
    void SetCovering(bool covering) { covering_ = covering; }
    std::string_view Text() const override { return "lock/unlock object(s)"; }

protected:
    void Exchange(DocumentObserver& document) override;

private:
    struct Entry {
        RefPtr<CImageObject> object;
        bool locked;
    };
    std::vector<Entry> entries_;
    bool covering_;
};

enum class MoveObjectsKind : std::uint32_t {
    MoveObjects = 0,
    AlignTop = 1,
    AlignBottom = 2,
    AlignLeft = 3,
    AlignRight = 4,
    CenterVertically = 5,
    CenterHorizontally = 6,
    CenterBoth = 7,
};

// The move tool and the align and centre commands.
class CMoveObjectsAction : public CExchangeAction {
public:
    explicit CMoveObjectsAction(MoveObjectsKind kind = MoveObjectsKind::MoveObjects) : kind_(kind) {
        InitLabel();
    }
    void RecordPosition(CImageObject* object, Point previous);
    std::string_view Text() const override;
    MoveObjectsKind Kind() const { return kind_; }

protected:
    void Exchange(DocumentObserver& document) override;

private:
    struct Entry {
        RefPtr<CImageObject> object;
        Point position;
    };
    std::vector<Entry> entries_;
    MoveObjectsKind kind_;
};

// The panel's transparency field.
class COpacityAction : public CExchangeAction {
public:
    COpacityAction() { InitLabel(); }
    void RecordFlag(CImageObject* object, std::uint8_t transparency);
    std::string_view Text() const override { return "modify opacity"; }

protected:
    void Exchange(DocumentObserver& document) override;

private:
    struct Entry {
        RefPtr<CImageObject> object;
        std::uint8_t transparency;
    };
    std::vector<Entry> entries_;
};

// The properties dialog: one object's name, position, transparency, lock and visibility, and
// its pixels when the dialog resized them. The command sets the fields directly (Record takes
// them from the object as it is now).
class CPropertiesAction : public CExchangeAction {
public:
    CPropertiesAction() { InitLabel(); }
    std::string_view Text() const override { return "modify object's properties"; }
    void Record(CImageObject* object);

    RefPtr<CImageObject> object;
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t transparency = 0;
    bool locked = false;
    bool visible = false;
    // The previous pixels, or null when the dialog left them alone.
    DibPtr image;

protected:
    void Exchange(DocumentObserver& document) override;
};

}  // namespace mirabel
