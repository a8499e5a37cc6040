// The profile on disk: QSettings in the native format under the maker "Tolvane" and the
// application "Tolvane Mirabel", section "Default". On Linux that is an INI file in the user's
// configuration folder.
#pragma once

#include <memory>

#include "platform/profile/profile_store.h"

class QSettings;

namespace mirabel {

inline constexpr const char* kProfileOrganization = "Tolvane";
inline constexpr const char* kProfileApplication = "Tolvane Mirabel";
inline constexpr const char* kProfileSection = "Default";

class QSettingsProfileStore : public ProfileStore {
public:
    QSettingsProfileStore();
    ~QSettingsProfileStore() override;

    std::optional<std::int32_t> ReadInt(const std::string& key) const override;
    void WriteInt(const std::string& key, std::int32_t value) override;
    bool Flush() override;

    // The file behind the store.
    std::string FileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace mirabel
