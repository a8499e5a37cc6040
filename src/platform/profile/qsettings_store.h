// The profile on disk: QSettings in the native format under the maker "Tolvane" and the
// application "Tolvane Mirabel", section "Default". On Linux that is an INI file in the user's
// configuration folder.
#pragma once

#include <memory>
#include <string>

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

// The files the profile store reads at once when it is made: the user's file of the program and
// of the maker, then the system's. Empty when each of them is a regular file or absent;
// otherwise why it cannot be used ("... is a FIFO, not a regular file"): reading a FIFO would
// wait for a writer forever, and a folder or device is no settings file.
std::string ProfileFileProblem();

// The store of the user's profile, or, when ProfileFileProblem finds a problem, a store in
// memory that starts with no values (the defaults) and keeps nothing; `problem` then says why.
std::unique_ptr<ProfileStore> OpenProfileStore(std::string& problem);

}  // namespace mirabel
