/*
 * Keeps a stack of objects in which each one appears at most once, with order meaning depth. The
 * entries are counting pointers, so an object stays alive while listed; lookups are linear
 * searches by address.
 */
#include "model/object_list.h"

#include <iterator>

namespace mirabel {

void CObjectList::AddTail(CImageObject* object) {
    if (!object || Contains(object)) return;
    items_.emplace_back(object);
}

void CObjectList::CopyFrom(const CObjectList& other) {
    // Copying first keeps entries that both lists share alive through the exchange.
    std::vector<RefPtr<CImageObject>> copy = other.items_;
    // The former entries now sit in copy and are released on return.
    items_.swap(copy);
}

void CObjectList::RemoveAll() {
    // Entries are released only after items_ is already empty.
    std::vector<RefPtr<CImageObject>> old;
    old.swap(items_);
}

std::optional<CObjectList::Position> CObjectList::FindByBuffer(const CPixelBuffer* buffer) const {
    for (Position i = 0; i < items_.size(); ++i)
        if (items_[i]->Buffer() == buffer) return i;
    return std::nullopt;
}

std::optional<CObjectList::Position> CObjectList::Find(const CImageObject* object) const {
    for (Position i = 0; i < items_.size(); ++i)
        if (items_[i].get() == object) return i;
    return std::nullopt;
}

void CObjectList::InsertBefore(Position pos, CImageObject* object) {
    if (!object || Contains(object)) return;
    // A position past the end means append, which also lets InsertAfter work on the last entry.
    if (pos > items_.size()) pos = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), RefPtr<CImageObject>(object));
}

void CObjectList::InsertAfter(Position pos, CImageObject* object) { InsertBefore(pos + 1, object); }

void CObjectList::RemoveAt(Position pos) {
    if (pos >= items_.size()) return;
    // This reference outlasts the erase, so the object is released only once the list is
    // consistent again.
    RefPtr<CImageObject> keep = std::move(items_[pos]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace mirabel
