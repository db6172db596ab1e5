/*
 * Builds paths that stay inside a given folder and replaces files in a single step. A caller turns
 * an outside name into a path with confinedName or confinedPath, both of which end in checkWithin,
 * and then hands that path to replaceFile. replaceFile makes no path check of its own, so the
 * confinement has to come first. The only shared state is an atomic hook that lets a test make a
 * write fail.
 */
#include "DevWriting.h"

#include <Platform/UUID.h>

#include <atomic>
#include <fstream>

namespace TNElement::Dev {

namespace fs = std::filesystem;

namespace {

const char* describe(DevPathError::Kind kind)
{
    switch (kind) {
    case DevPathError::Kind::notAName:
        return "is not a single name";
    case DevPathError::Kind::absolute:
        return "is absolute";
    case DevPathError::Kind::parentReference:
        return "refers to a parent folder";
    case DevPathError::Kind::outside:
        return "leads outside its folder";
    }
    return "is refused";
}

// weakly_canonical follows the links in the part of the path that exists and normalises the rest,
// so a file that is yet to be created can be judged too. If that fails, only the text of the path
// is normalised.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    auto canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

// Compares whole components rather than characters: with root /p/templates, /p/templates/a is
// within, but /p/templates2/a is not, and the root itself counts as within.
bool isWithin(const fs::path& path, const fs::path& root)
{
    auto inner = path.begin();
    for (auto outer = root.begin(); outer != root.end(); ++outer, ++inner) {
        // A root with a trailing slash ends in an empty component, which must not be matched
        // against a real name.
        if (outer->empty() && std::next(outer) == root.end())
            break;
        if (inner == path.end() || *inner != *outer)
            return false;
    }
    return true;
}

std::atomic<WriteHook> writeHook { nullptr };

}

DevPathError::DevPathError(Kind kind, std::string path)
    : std::runtime_error("The path '" + path + "' " + describe(kind) + ".")
    , kind_(kind)
    , path_(std::move(path))
{
}

void checkWithin(const fs::path& path, const fs::path& root, std::string_view given)
{
    // The folder itself is judged where it really lies too: a "templates" that is a link leading out of
    // the pack is no place to write.
    if (!isWithin(resolved(path), resolved(root.parent_path()) / root.filename()))
        throw DevPathError(DevPathError::Kind::outside, std::string(given));
}

fs::path confinedName(const fs::path& folder, std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw DevPathError(DevPathError::Kind::notAName, std::string(name));
    auto path = folder / fs::path(std::string(name));
    checkWithin(path, folder, name);
    return path;
}

fs::path confinedPath(const fs::path& folder, std::string_view given)
{
    const fs::path relative { std::string(given) };
    if (given.empty() || given.find('\0') != std::string_view::npos)
        throw DevPathError(DevPathError::Kind::notAName, std::string(given));
    if (relative.is_absolute() || relative.has_root_path())
        throw DevPathError(DevPathError::Kind::absolute, std::string(given));
    // A ".." is refused wherever it stands, even in "a/../b", which would stay inside. Only a
    // whole component counts, so "a..b" passes.
    for (const auto& part : relative) {
        if (part == "..")
            throw DevPathError(DevPathError::Kind::parentReference, std::string(given));
    }
    auto path = folder / relative;
    checkWithin(path, folder, given);
    return path;
}

void setWriteHookForTesting(WriteHook hook)
{
    writeHook.store(hook);
}

void runWriteHook(const fs::path& target)
{
    if (auto hook = writeHook.load())
        hook(target);
}

void replaceFile(const fs::path& target, const Platform::Data& bytes)
{
    // The temporary file lies in the target's own folder, because a rename can replace a file in
    // one step only within one file system. The random part keeps two writers of the same target
    // apart.
    const auto temporary = target.parent_path() / ("." + target.filename().string() + "." + Platform::UUID::random().uuidString());
    auto discard = [&] {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    };
    try {
        runWriteHook(target);
    } catch (...) {
        discard();
        throw;
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the last buffered bytes, so the check comes after it to catch a late
        // failure such as a full disk.
        out.close();
        if (!out) {
            discard();
            throw fs::filesystem_error("cannot write the file", temporary, std::make_error_code(std::errc::io_error));
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        discard();
        throw fs::filesystem_error("cannot replace the file", temporary, target, error);
    }
}

}
