// The picture's stack of objects, back (index 0) to front, holding one reference per entry.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/image_object.h"
#include "model/ref_object.h"

namespace mirabel {

class CObjectList {
public:
    using Position = std::size_t;

    CObjectList() = default;
    CObjectList(const CObjectList& other) { CopyFrom(other); }
    CObjectList& operator=(const CObjectList& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    // Appends and references the object; nothing happens when it is already in the list.
    void AddTail(CImageObject* object);
    // Empties this list and takes every entry of the other, in order, each with a reference.
    void CopyFrom(const CObjectList& other);
    // Releases every entry and empties the list.
    void RemoveAll();
    std::optional<Position> FindByBuffer(const CPixelBuffer* buffer) const;
    std::optional<Position> Find(const CImageObject* object) const;
    bool Contains(const CImageObject* object) const { return Find(object).has_value(); }

    // Insertions leave the list unchanged for an object already in it.
    void InsertBefore(Position pos, CImageObject* object);
    void InsertAfter(Position pos, CImageObject* object);
    // Removes and releases the entry.
    void RemoveAt(Position pos);

    std::size_t Count() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    CImageObject* At(Position pos) const { return items_[pos].get(); }
    CImageObject* Head() const { return items_.empty() ? nullptr : items_.front().get(); }
    CImageObject* Tail() const { return items_.empty() ? nullptr : items_.back().get(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }

    // Same objects in the same order.
    bool SameOrder(const CObjectList& other) const { return items_ == other.items_; }

private:
    std::vector<RefPtr<CImageObject>> items_;
};

}  // namespace mirabel
