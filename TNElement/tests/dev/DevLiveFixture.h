#pragma once

// Edits on real files as editors and tools make them, and waiting on the announcements of live folder
// objects with time-outs.

#include <TestSupport/Files.h>
#include <TestSupport/Waiting.h>

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace DevLive {

namespace fs = std::filesystem;

/// Saved as most editors do: a new file beside it, renamed over it.
inline void saveByRename(const fs::path& path, const std::string& bytes)
{
    auto temporary = path.parent_path() / ("." + path.filename().string() + ".tmp");
    std::ofstream(temporary, std::ios::binary) << bytes;
    fs::rename(temporary, path);
}

/// Written in place (truncated, then written).
inline void writeInPlace(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Counts the events of one subject.
class Events {
public:
    explicit Events(const Platform::PassthroughSubject<void>& subject)
        : subscription_(subject.sink([this] { count_.add(); }))
    {
    }
    ~Events() { subscription_.cancel(); }

    int count() const { return count_.value(); }
    bool waitFor(int count) const { return count_.waitUntilAtLeast(count); }

private:
    TestSupport::Counter count_;
    Platform::AnyCancellable subscription_;
};

}
