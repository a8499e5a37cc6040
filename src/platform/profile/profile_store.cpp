/*
 * Answers reads and writes from a map: a missing key reads as nothing, and writing an existing key
 * overwrites it.
 */
#include "platform/profile/profile_store.h"

namespace mirabel {

std::optional<std::int32_t> MemoryProfileStore::ReadInt(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryProfileStore::WriteInt(const std::string& key, std::int32_t value) {
    values_[key] = value;
}

}  // namespace mirabel
