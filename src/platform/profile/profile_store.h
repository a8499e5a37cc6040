// The per-user profile section the preferences live in. Every value is a 32-bit integer stored
// under its key; a store is bound to one section when it is constructed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace mirabel {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // The stored value, or nothing when the key is missing or does not hold a 32-bit integer.
    virtual std::optional<std::int32_t> ReadInt(const std::string& key) const = 0;
    virtual void WriteInt(const std::string& key, std::int32_t value) = 0;
    // Makes the written values durable; false when the store could not be written.
    virtual bool Flush() { return true; }
};

// A store that lives in memory only: the profile of tests and of runs that must not persist.
class MemoryProfileStore : public ProfileStore {
public:
    std::optional<std::int32_t> ReadInt(const std::string& key) const override;
    void WriteInt(const std::string& key, std::int32_t value) override;

    bool Contains(const std::string& key) const { return values_.count(key) != 0; }
    std::size_t Count() const { return values_.size(); }
    void Remove(const std::string& key) { values_.erase(key); }

private:
    std::map<std::string, std::int32_t> values_;
};

}  // namespace mirabel
