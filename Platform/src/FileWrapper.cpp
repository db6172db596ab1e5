#include "Platform/FileWrapper.h"

#include "Platform/UUID.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int error = errno)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

Date dateOf(const struct timespec& time)
{
    return Date::fromUnixTime(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Reports a failed close: for a written file it can be the first sign of lost data.
    int close()
    {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

FileWrapper::Attributes attributesOf(const struct stat& info, bool withSize)
{
    FileWrapper::Attributes attributes;
    if (withSize)
        attributes[FileAttributeKey::size] = static_cast<std::int64_t>(info.st_size);
    attributes[FileAttributeKey::modificationDate] = dateOf(info.st_mtim);
    attributes[FileAttributeKey::posixPermissions] = static_cast<std::int64_t>(info.st_mode & 07777);
    return attributes;
}

/// Where an item lies: its name inside its parent's place, for error texts only (a tree of thousands of
/// items builds no path unless one fails).
struct ItemPlace {
    const ItemPlace* parent;
    std::string_view name;

    fs::path path() const { return parent ? parent->path() / name : fs::path(name); }
};

/// The bytes of the open regular file of `size` bytes (as fstat gave it), to its end. Each read asks for
/// more than the bytes still expected, so a file of the expected length ends in the call that fills the
/// contents (a regular file answers short only at its end). A file that grew meanwhile, or whose size the
/// system gives as 0 (procfs), is read on to its end through a small buffer, so that the contents keep no
/// spare capacity (a package holds thousands of files).
Data readContents(int file, std::size_t size, const ItemPlace& place)
{
    Data contents(size);
    std::uint8_t more[4096];
    std::size_t filled = 0;
    while (filled < size) {
        struct iovec parts[2] = { { contents.data() + filled, size - filled }, { more, sizeof more } };
        ssize_t got = ::readv(file, parts, 2);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read the file", place.path());
        }
        if (got == 0) {
            contents.resize(filled); // the file shrank
            return contents;
        }
        const auto count = static_cast<std::size_t>(got);
        if (count <= size - filled) {
            filled += count;
            if (filled == size)
                return contents;
            continue;
        }
        contents.insert(contents.end(), more, more + (count - (size - filled)));
        filled = size;
        break;
    }
    for (;;) {
        ssize_t got = ::read(file, more, sizeof more);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read the file", place.path());
        }
        if (got == 0)
            return contents;
        contents.insert(contents.end(), more, more + got);
    }
}

/// Reads the item `name` of the folder open as `folder` (AT_FDCWD with a whole path for the top item),
/// relative to it, so no path is walked twice. `type` is the directory entry's type (DT_UNKNOWN: ask the
/// file system).
std::shared_ptr<FileWrapper> readItemAt(int folder, const char* name, const ItemPlace& place, unsigned char type)
{
    struct stat info {};
    if (type == DT_UNKNOWN) {
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            fail("cannot read the item", place.path());
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_FIFO;
    }

    if (type == DT_REG) {
        // Size and date come from the open file, so they describe the bytes that were read.
        FileDescriptor file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0)
            fail("cannot read the file", place.path());
        if (!S_ISREG(info.st_mode))
            fail("cannot read the file", place.path(), S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP);
        Data contents = readContents(file.get(), static_cast<std::size_t>(info.st_size), place);
        auto attributes = attributesOf(info, true);
        attributes[FileAttributeKey::size] = static_cast<std::int64_t>(contents.size());
        return FileWrapper::regularFile(std::move(contents), std::move(attributes));
    }

    if (type == DT_DIR) {
        FileDescriptor descriptor(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        if (descriptor.get() < 0 || ::fstat(descriptor.get(), &info) != 0)
            fail("cannot read the folder", place.path());
        // The listing is read straight into a buffer on the stack (a directory stream would check the
        // descriptor again with three more calls and allocate 32 KB per folder).
        FileWrapper::Children children;
        alignas(struct dirent64) char listing[4096];
        for (;;) {
            ssize_t filled = ::getdents64(descriptor.get(), listing, sizeof listing);
            if (filled < 0) {
                if (errno == EINTR)
                    continue;
                fail("cannot read the folder", place.path());
            }
            if (filled == 0)
                break;
            for (ssize_t offset = 0; offset < filled;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(listing + offset);
                offset += entry->d_reclen;
                std::string_view childName = entry->d_name;
                if (childName == "." || childName == "..")
                    continue;
                ItemPlace childPlace { &place, childName };
                auto child = readItemAt(descriptor.get(), entry->d_name, childPlace, entry->d_type);
                children.emplace(childName, std::move(child));
            }
        }
        auto wrapper = FileWrapper::directory(std::move(children));
        wrapper->setFileAttributes(attributesOf(info, false));
        return wrapper;
    }

    if (type == DT_LNK) {
        if (info.st_mode == 0 && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            fail("cannot read the item", place.path());
        if (!S_ISLNK(info.st_mode))
            fail("cannot read the symbolic link", place.path(), EINVAL);
        std::string destination(static_cast<std::size_t>(info.st_size) + 1, '\0');
        for (;;) {
            ssize_t length = ::readlinkat(folder, name, destination.data(), destination.size());
            if (length < 0)
                fail("cannot read the symbolic link", place.path());
            if (static_cast<std::size_t>(length) < destination.size()) {
                destination.resize(static_cast<std::size_t>(length));
                break;
            }
            destination.resize(destination.size() * 2);
        }
        auto wrapper = FileWrapper::symbolicLink(std::move(destination));
        wrapper->setFileAttributes(attributesOf(info, false));
        return wrapper;
    }

    fail("cannot read an item that is no file, folder or symbolic link", place.path(), ENOTSUP);
}

fs::path requireFilePath(const URL& url)
{
    if (!url.isFileURL())
        throw fs::filesystem_error("not a file URL: " + url.absoluteString(), std::make_error_code(std::errc::invalid_argument));
    return url.fileSystemPath();
}

std::optional<mode_t> permissionsOf(const FileWrapper::Attributes& attributes)
{
    auto found = attributes.find(FileAttributeKey::posixPermissions);
    if (found == attributes.end())
        return std::nullopt;
    if (const auto* value = std::get_if<std::int64_t>(&found->second))
        return static_cast<mode_t>(*value & 07777);
    return std::nullopt;
}

}

std::shared_ptr<FileWrapper> FileWrapper::regularFile(Data contents, Attributes attributes)
{
    auto wrapper = std::make_shared<FileWrapper>(MadeByFactory(), Kind::regularFile);
    wrapper->contents_ = std::move(contents);
    wrapper->attributes_ = std::move(attributes);
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::directory(Children children)
{
    auto wrapper = std::make_shared<FileWrapper>(MadeByFactory(), Kind::directory);
    for (auto& [name, child] : children) {
        if (!child)
            throw std::logic_error("FileWrapper: null child \"" + name + "\"");
        if (!child->preferredFilename_)
            child->preferredFilename_ = name;
    }
    wrapper->children_ = std::move(children);
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::symbolicLink(fs::path destination)
{
    auto wrapper = std::make_shared<FileWrapper>(MadeByFactory(), Kind::symbolicLink);
    wrapper->destination_ = std::move(destination);
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::read(const fs::path& path, ReadingOptions)
{
    const ItemPlace place { nullptr, path.native() };
    auto wrapper = readItemAt(AT_FDCWD, path.c_str(), place, DT_UNKNOWN);
    auto name = path.filename().empty() ? path.parent_path().filename() : path.filename();
    wrapper->preferredFilename_ = name.string();
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::read(const URL& url, ReadingOptions options)
{
    return read(requireFilePath(url), options);
}

std::string FileWrapper::addFileWrapper(std::shared_ptr<FileWrapper> child)
{
    if (!isDirectory())
        throw std::logic_error("FileWrapper: children can only be added to a directory");
    if (!child || !child->preferredFilename_ || child->preferredFilename_->empty())
        throw std::logic_error("FileWrapper: a child needs a preferred file name");
    std::string key = *child->preferredFilename_;
    for (int n = 2; children_.contains(key); ++n)
        key = std::to_string(n) + "__" + *child->preferredFilename_;
    children_.emplace(key, std::move(child));
    return key;
}

std::string FileWrapper::addRegularFile(Data contents, std::string preferredFilename)
{
    auto child = regularFile(std::move(contents));
    child->preferredFilename_ = std::move(preferredFilename);
    return addFileWrapper(std::move(child));
}

void FileWrapper::removeFileWrapper(const FileWrapper& child)
{
    if (auto key = keyForFileWrapper(child))
        children_.erase(*key);
}

std::optional<std::string> FileWrapper::keyForFileWrapper(const FileWrapper& child) const
{
    for (const auto& [key, candidate] : children_) {
        if (candidate.get() == &child)
            return key;
    }
    return std::nullopt;
}

std::any* FileWrapper::associatedObject(const void* key)
{
    auto found = associated_.find(key);
    return found == associated_.end() ? nullptr : &found->second;
}

const std::any* FileWrapper::associatedObject(const void* key) const
{
    auto found = associated_.find(key);
    return found == associated_.end() ? nullptr : &found->second;
}

void FileWrapper::setAssociatedObject(const void* key, std::any value)
{
    if (value.has_value())
        associated_[key] = std::move(value);
    else
        associated_.erase(key);
}

void FileWrapper::writeItem(const fs::path& path) const
{
    switch (kind_) {
    case Kind::regularFile: {
        mode_t mode = permissionsOf(attributes_).value_or(0666);
        FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (file.get() < 0)
            fail("cannot create the file", path);
        std::size_t written = 0;
        while (written < contents_.size()) {
            ssize_t count = ::write(file.get(), contents_.data() + written, contents_.size() - written);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                fail("cannot write the file", path);
            }
            written += static_cast<std::size_t>(count);
        }
        // The mode given to open() is masked by the umask; stored permissions are meant as they are.
        if (auto permissions = permissionsOf(attributes_); permissions && ::fchmod(file.get(), *permissions) != 0)
            fail("cannot set the permissions", path);
        if (file.close() != 0)
            fail("cannot write the file", path);
        return;
    }
    case Kind::directory: {
        if (::mkdir(path.c_str(), 0777) != 0)
            fail("cannot create the folder", path);
        for (const auto& [name, child] : children_) {
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
                fail("cannot write a child with this name", path / name, EINVAL);
            child->writeItem(path / name);
        }
        if (auto permissions = permissionsOf(attributes_); permissions && ::chmod(path.c_str(), *permissions) != 0)
            fail("cannot set the permissions", path);
        return;
    }
    case Kind::symbolicLink:
        if (::symlink(destination_.c_str(), path.c_str()) != 0)
            fail("cannot create the symbolic link", path);
        return;
    }
}

void FileWrapper::write(const fs::path& path) const
{
    fs::path target = path;
    if (target.filename().empty())
        target = target.parent_path();
    fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".writing-" + UUID::random().uuidString());

    try {
        writeItem(temporary);
        struct stat existing {};
        bool exists = ::lstat(target.c_str(), &existing) == 0;
        if (!exists || (!S_ISDIR(existing.st_mode) && !isDirectory())) {
            if (::rename(temporary.c_str(), target.c_str()) != 0)
                fail("cannot move the written item into place", target);
            return;
        }
        // rename() cannot replace a folder that has items, nor a file by a folder: swap the two, then
        // remove the old item, which now sits at the temporary name.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                fail("cannot move the written item into place", target);
            // The file system cannot swap: move the old item aside first (a short moment without it).
            fs::path aside = target.parent_path() / ("." + target.filename().string() + ".replaced-" + UUID::random().uuidString());
            if (::rename(target.c_str(), aside.c_str()) != 0)
                fail("cannot move the old item aside", target);
            if (::rename(temporary.c_str(), target.c_str()) != 0) {
                int error = errno;
                ::rename(aside.c_str(), target.c_str());
                fail("cannot move the written item into place", target, error);
            }
            temporary = aside;
        }
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        throw;
    }
}

void FileWrapper::write(const URL& url) const
{
    write(requireFilePath(url));
}

}
