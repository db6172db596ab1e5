/*
 * Decides where the application's temporary files live and makes that folder. The default lies
 * inside a per-user base and is fixed when the shared state is first built; a replacement set at
 * run time takes precedence. One mutex guards both, and it is released before the disk is touched.
 * The default passes checks of type, owner and, for its base, permissions, whereas a replacement
 * is just created together with its parents.
 */
#include "TNZelvoExtensions/TemporaryFolders.h"

#include "files/PrivateFolder.h"
#include <Platform/UUID.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace TNZelvoExtensions {

namespace {

constexpr const char* folderName = "com.dizadivevazezor.tavrinzelvo";

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Makes `path` as a folder of ours (mode 0700 when new) and checks that it is one: a real folder, not a
// link, owned by this user and, when `privateOnly`, closed to everyone else.
void makeOwnFolder(const std::filesystem::path& path, bool privateOnly)
{
    // An existing entry is accepted at this point because the checks below decide whether it will
    // do.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        fail("cannot make the temporary folder", path, errno);
    struct stat info {};
    // lstat examines a link itself instead of its target, so a link to a folder fails the next
    // check.
    if (lstat(path.c_str(), &info) != 0)
        fail("cannot examine the temporary folder", path, errno);
    if (!S_ISDIR(info.st_mode))
        fail("the temporary folder is no folder", path, ENOTDIR);
    // The mask 077 covers the permission bits of group and others: 0755 leaves 055 and is refused,
    // 0700 leaves 0 and passes.
    if (info.st_uid != geteuid() || (privateOnly && (info.st_mode & 077) != 0))
        fail("the temporary folder belongs to someone else or is open to others", path, EACCES);
}

// The private per-user folder that holds the application's temporary folder.
std::filesystem::path privateBase()
{
    // Only an absolute path is taken from the environment; an unset, empty or relative value falls
    // through to the system's temporary folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    std::error_code error;
    auto system = std::filesystem::temp_directory_path(error);
    if (error)
        system = "/tmp";
    // The user id keeps users apart in a shared folder: user 1000 gets zelvo-1000.
    return system / ("zelvo-" + std::to_string(geteuid()));
}

struct State {
    std::mutex mutex;
    std::optional<Platform::URL> replaced;
    // Computed once with the state, so later changes to the environment do not move the default
    // folder.
    Platform::URL defaultFolder = Platform::URL::fileURL(privateBase() / folderName, Platform::URL::DirectoryHint::isDirectory);

    static State& shared()
    {
        static State state;
        return state;
    }
};

}

std::filesystem::path makePrivateFolder(const std::filesystem::path& base, std::string_view name)
{
    // mkdir makes a single level, so the base has to come first. Its check for privacy also covers
    // the inner folder, which is therefore not tested for open permissions itself.
    makeOwnFolder(base, true);
    makeOwnFolder(base / name, false);
    return base / name;
}

Platform::URL makeApplicationTempDir()
{
    auto& state = State::shared();
    std::unique_lock lock(state.mutex);
    if (state.replaced) {
        Platform::URL folder = *state.replaced;
        lock.unlock();
        std::filesystem::create_directories(folder.fileSystemPath());
        return folder;
    }
    Platform::URL folder = state.defaultFolder;
    lock.unlock();
    auto path = folder.fileSystemPath();
    makePrivateFolder(path.parent_path(), path.filename().native());
    return folder;
}

Platform::URL applicationTempDir()
{
    static std::once_flag made;
    // The first call tries to make the folder. A filesystem error is swallowed and counts as done,
    // while any other exception passes through and lets the next call try again. The state's mutex
    // must not be held here, since makeApplicationTempDir locks it too and it is not recursive.
    std::call_once(made, [] {
        try {
            makeApplicationTempDir();
        } catch (const std::filesystem::filesystem_error&) {
            // No error path here: the callers that write into it meet the failure themselves.
        }
    });
    auto& state = State::shared();
    std::lock_guard lock(state.mutex);
    // The choice is looked up on each call, so a replacement set after the first call is still
    // honoured.
    return state.replaced.value_or(state.defaultFolder);
}

void setApplicationTempDir(Platform::URL url)
{
    auto& state = State::shared();
    std::lock_guard lock(state.mutex);
    state.replaced = std::move(url);
}

Platform::URL editorDir()
{
    // Unlike applicationTempDir, this tries to make the folder on every call, which brings it back
    // if it was deleted meanwhile. When that fails the location is returned all the same.
    try {
        return makeApplicationTempDir();
    } catch (const std::filesystem::filesystem_error&) {
        return applicationTempDir();
    }
}

Platform::URL tempFile()
{
    // Only a fresh random name is produced; creating the file is left to the caller.
    return applicationTempDir().appendingPathComponent(Platform::UUID::random().uuidString(), Platform::URL::DirectoryHint::notDirectory);
}

}
