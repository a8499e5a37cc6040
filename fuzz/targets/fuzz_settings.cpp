// Any bytes as the profile file on disk, loaded as at start-up (OpenProfileStore, LoadSettings).
// Every loaded value must lie in its key's valid set (a value the key's rule keeps as it is).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/profile/qsettings_store.h"
#include "platform/settings/settings.h"

namespace {

std::filesystem::path g_dir;
std::string g_file;
std::int64_t g_stamp = 1000000000;

// Replaces the content of the profile file with the bytes. The file is overwritten and then cut
// to its new length: truncating it to nothing first makes ext4 flush it to disk at every close.
// Each file gets a modification time of its own: QSettings keeps the files it parsed and reads
// one again only when its size or time changed.
void WriteProfile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(g_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) std::abort();
    const timespec times[2] = {{g_stamp, 0}, {g_stamp, 0}};
    ++g_stamp;
    if (::futimens(fd, times) != 0) std::abort();
    ::close(fd);
}

// The settings as the program loads them at start-up. The profile file is a regular file, so
// the store must be the one on disk.
mirabel::AppSettings Load() {
    std::string problem;
    const std::unique_ptr<mirabel::ProfileStore> store = mirabel::OpenProfileStore(problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_settings: %s\n", problem.c_str());
        std::abort();
    }
    return mirabel::LoadSettings(*store);
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
}

}  // namespace

// The profile folder is a fresh temporary folder of this process, removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirabel-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    std::atexit(RemoveFolder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(g_dir.string()));
    g_file = mirabel::QSettingsProfileStore().FileName();
    std::filesystem::create_directories(std::filesystem::path(g_file).parent_path());
    // Two files of the same size one after the other: the second must be the one loaded, or the
    // runs would all see the first input.
    for (const char* value : {"5", "7"}) {
        const std::string text = std::string("[Default]\nUndoMaxTimes=") + value + "\n";
        WriteProfile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        if (Load().UndoMaxTimes != std::atoi(value)) {
            std::fprintf(stderr, "fuzz_settings: the profile file is not read again\n");
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteProfile(data, size);
    const mirabel::AppSettings settings = Load();
    for (const mirabel::SettingKey& key : mirabel::AllSettingKeys()) {
        const std::int32_t value = settings.*key.field;
        if (mirabel::ApplySettingRule(key, value) != value) __builtin_trap();
    }
    return 0;
}
