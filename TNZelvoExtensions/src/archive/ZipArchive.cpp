/*
 * Packs a file, link or folder tree into a ZIP archive and unpacks an archive into an existing
 * folder. Writer walks the tree and registers entries with libzip, which writes the archive when
 * archive() closes it. Extractor inspects the names and links of the whole archive first, then
 * creates the entries in archive order through folder descriptors, and at the end resolves the
 * links it made. Failures are reported as ArchiveError with the archive's path and, where one is
 * concerned, the entry's name.
 */
#include "TNZelvoExtensions/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TNZelvoExtensions {

// Gives "a.zip (docs/x): reason", or "a.zip: reason" without an entry. The base class is
// initialised before the members, so the message is built before the strings are moved away.
ArchiveError::ArchiveError(Kind kind, std::string archive, std::string entry, const std::string& reason)
    : std::runtime_error(archive + (entry.empty() ? "" : " (" + entry + ")") + ": " + reason)
    , kind_(kind)
    , archive_(std::move(archive))
    , entry_(std::move(entry))
{
}

namespace {

namespace fs = std::filesystem;
using Kind = ArchiveError::Kind;

// The text belongs to the error object, so it is copied into a string before zip_error_fini()
// frees it.
std::string describeCode(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string systemError(int code) { return std::strerror(code); }

// Writing ---------------------------------------------------------------------------------------------------

class Writer {
public:
    // The archive handle is borrowed: the caller closes or discards it.
    Writer(zip_t* zip, std::string archive) : zip_(zip), archive_(std::move(archive)) { }

    // Adds one item under the given entry name and, for a folder, its contents by recursion. A
    // folder "docs" holding "a.txt" gives the entry for "docs" first, then "docs/a.txt".
    void add(const fs::path& path, const std::string& name)
    {
        struct stat info {};
        // lstat() describes a link itself, so links are stored as links and the walk never
        // descends through one.
        if (lstat(path.c_str(), &info) != 0)
            fail(name, systemError(errno));
        zip_int64_t index = -1;
        if (S_ISLNK(info.st_mode)) {
            std::error_code error;
            std::string target = fs::read_symlink(path, error).native();
            if (error)
                fail(name, error.message());
            // A link is stored as an entry whose content is the target path; the mode set below
            // marks it as a link.
            index = addBuffer(name, target);
        } else if (S_ISDIR(info.st_mode)) {
            index = zip_dir_add(zip_, name.c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0)
                fail(name, zip_strerror(zip_));
        } else if (S_ISREG(info.st_mode)) {
            // libzip reads the file only when the archive is closed, so it must still be there at
            // that time.
            zip_source_t* source = zip_source_file(zip_, path.c_str(), 0, -1);
            if (!source)
                fail(name, zip_strerror(zip_));
            index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                // libzip takes over the source only when the add succeeds; after a failure it
                // still has to be freed here.
                zip_source_free(source);
                fail(name, zip_strerror(zip_));
            }
            zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        } else {
            return; // devices, sockets and pipes have no place in an archive
        }
        auto entry = static_cast<zip_uint64_t>(index);
        // The Unix mode, file type included, sits in the upper 16 bits: a regular file with 0644
        // has mode 0x81A4 and is stored as 0x81A40000. inspect() shifts it back.
        zip_file_set_external_attributes(zip_, entry, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(info.st_mode) << 16);
        zip_file_set_mtime(zip_, entry, info.st_mtime, 0);

        if (S_ISDIR(info.st_mode)) {
            std::vector<fs::path> children;
            std::error_code error;
            for (fs::directory_iterator child(path, error), end; !error && child != end; child.increment(error))
                children.push_back(child->path());
            if (error)
                fail(name, error.message());
            // Directory iteration has no fixed order; sorting gives the same entry order for the
            // same tree.
            std::sort(children.begin(), children.end());
            for (const auto& child : children)
                add(child, name + "/" + child.filename().native());
        }
    }

private:
    zip_int64_t addBuffer(const std::string& name, const std::string& bytes)
    {
        // The buffer must come from malloc(), because libzip releases it with free(). The extra
        // byte keeps the request above zero for empty content.
        void* copy = std::malloc(bytes.size() + 1);
        std::memcpy(copy, bytes.data(), bytes.size());
        // The last argument hands the copy to the source, so from here on freeing the source frees
        // the copy too.
        zip_source_t* source = zip_source_buffer(zip_, copy, bytes.size(), 1);
        if (!source) {
            std::free(copy);
            fail(name, zip_strerror(zip_));
        }
        zip_int64_t index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            fail(name, zip_strerror(zip_));
        }
        return index;
    }

    [[noreturn]] void fail(const std::string& entry, const std::string& reason)
    {
        throw ArchiveError(Kind::cannotWrite, archive_, entry, reason);
    }

    zip_t* zip_;
    std::string archive_;
};

// Reading ---------------------------------------------------------------------------------------------------

struct ZipDiscard {
    // Closes the archive without writing changes, which is all that a reader needs.
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ReadArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Owns a file descriptor and closes it at the end of the scope. A negative value stands for a
// failed open and is not closed; copying is barred because two owners would close the same number
// twice.
struct Descriptor {
    int value = -1;
    explicit Descriptor(int value) : value(value) { }
    ~Descriptor()
    {
        if (value >= 0)
            close(value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

enum class EntryType { file, folder, link };

struct Entry {
    zip_uint64_t index;
    // The name as the archive gives it, kept for error messages; paths are built from the
    // components.
    std::string name;
    std::vector<std::string> components; // safe relative path
    EntryType type;
    // The nine permission bits only, never zero, as inspect() puts in a default.
    mode_t permissions;
    // Zero when the archive gives no time; extract() then leaves the file's time alone.
    time_t modified;
};

// The entry's path as components, or none when it is absolute or climbs out with "..".
std::optional<std::vector<std::string>> safeComponents(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    std::vector<std::string> components;
    size_t start = 0;
    // Empty parts and "." are dropped, so "a//./b/" gives "a" and "b". Any ".." is refused, even
    // in "a/../b", which would end up inside.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view component = name.substr(start, end - start);
        if (component == "..")
            return std::nullopt;
        if (!component.empty() && component != ".")
            components.emplace_back(component);
        start = end + 1;
    }
    // A name such as "./" has no part left that could be created; extract() relies on at least one
    // component.
    if (components.empty())
        return std::nullopt;
    return components;
}

// A link target stays inside when, taken from the link's folder, it never climbs above the destination.
bool linkStaysInside(const std::vector<std::string>& linkComponents, std::string_view target)
{
    if (target.empty() || target.front() == '/')
        return false;
    long depth = static_cast<long>(linkComponents.size()) - 1; // the link's folder
    size_t start = 0;
    while (start <= target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string_view::npos)
            end = target.size();
        std::string_view component = target.substr(start, end - start);
        if (component == "..") {
            // For a link at a/b/l the depth starts at 2: "../../c" goes 1, 0, 1 and passes, while
            // "../../../c" reaches -1 and is refused. The count goes by the text alone;
            // checkLinks() later covers targets that run through other links.
            if (--depth < 0)
                return false;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

class Extractor {
public:
    Extractor(std::string archive, fs::path destination)
        : archive_(std::move(archive))
        , destination_(std::move(destination))
    {
    }

    // The steps depend on their order: inspection may still refuse the archive while the
    // destination is untouched, and links can be resolved only after the last entry exists.
    void run()
    {
        int code = 0;
        ReadArchive zip(zip_open(archive_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!zip)
            throw ArchiveError(Kind::cannotOpen, archive_, "", describeCode(code));

        std::vector<Entry> entries = inspect(zip.get());
        // The destination has to exist already. Entries are created relative to this descriptor,
        // not by full path.
        Descriptor root(open(destination_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
        if (root.value < 0)
            throw ArchiveError(Kind::cannotWrite, archive_, "", destination_.native() + ": " + systemError(errno));
        for (const auto& entry : entries)
            extract(zip.get(), root.value, entry);
        checkLinks();
    }

private:
    // Every entry's name and link target is checked before anything is written.
    std::vector<Entry> inspect(zip_t* zip)
    {
        std::vector<Entry> entries;
        zip_int64_t count = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            auto index = static_cast<zip_uint64_t>(i);
            const char* rawName = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
            // A name that libzip cannot give becomes empty, which safeComponents() refuses.
            std::string name = rawName ? rawName : "";
            auto components = safeComponents(name);
            if (!components)
                throw ArchiveError(Kind::unsafeEntry, archive_, name, "the entry's path leads outside the destination");

            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            zip_file_get_external_attributes(zip, index, 0, &system, &attributes);
            // Only entries made on Unix carry a mode here. For others it is 0, so the type comes
            // from a trailing slash and the permissions from the defaults below.
            mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
            EntryType type = name.back() == '/' || S_ISDIR(mode) ? EntryType::folder : EntryType::file;
            // Tested last, so that a link mode wins even over a name ending in a slash.
            if (S_ISLNK(mode))
                type = EntryType::link;
            zip_stat_t stat;
            zip_stat_init(&stat);
            zip_stat_index(zip, index, 0, &stat);
            time_t modified = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
            // Set-user-id, set-group-id and sticky bits are dropped by the mask.
            mode_t permissions = mode & 0777;
            if (permissions == 0)
                permissions = type == EntryType::folder ? 0755 : 0644;
            Entry entry { index, name, std::move(*components), type, permissions, modified };
            // The target is read only for links, as the entry's content; other entries are not
            // opened during inspection.
            if (type == EntryType::link && !linkStaysInside(entry.components, readAll(zip, entry, name)))
                throw ArchiveError(Kind::unsafeEntry, archive_, name, "the link leads outside the destination");
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    // Collects a whole entry in memory; used for link targets, while file contents are streamed in
    // extract().
    std::string readAll(zip_t* zip, const Entry& entry, const std::string& name)
    {
        std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(zip, entry.index, 0));
        if (!file)
            throw ArchiveError(Kind::damaged, archive_, name, zip_strerror(zip));
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            zip_int64_t length = zip_fread(file.get(), buffer, sizeof buffer);
            if (length < 0)
                throw ArchiveError(Kind::damaged, archive_, name, zip_file_strerror(file.get()));
            if (length == 0)
                break;
            bytes.append(buffer, static_cast<size_t>(length));
        }
        return bytes;
    }

    // Opens (making when missing) the folders leading to the entry, one by one and never through a link.
    int openParent(int root, const Entry& entry, const std::string& name, std::vector<std::unique_ptr<Descriptor>>& held)
    {
        // For "a/b/c.txt" this opens "a" below the root, then "b" below "a". An entry with a
        // single component gets the root itself. The descriptors stay open as long as the caller
        // keeps the held list.
        int folder = root;
        for (size_t i = 0; i + 1 < entry.components.size(); ++i)
            folder = openFolder(folder, entry.components[i], 0755, name, held);
        return folder;
    }

    int openFolder(int parent, const std::string& component, mode_t mode, const std::string& name,
        std::vector<std::unique_ptr<Descriptor>>& held)
    {
        // A folder that is already there is accepted. The owner's bits are added so that entries
        // can be created inside it.
        if (mkdirat(parent, component.c_str(), mode | 0700) != 0 && errno != EEXIST)
            failWrite(name, errno);
        // Being told that something exists does not say what it is: O_NOFOLLOW and O_DIRECTORY
        // make the open fail when it is a link or a plain file.
        int descriptor = openat(parent, component.c_str(), O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            int error = errno;
            if (error == ELOOP || error == ENOTDIR)
                throw ArchiveError(Kind::unsafeEntry, archive_, name, "a link or a file stands where a folder belongs");
            failWrite(name, error);
        }
        // The list owns the descriptor; the plain number returned is only borrowed from it.
        held.push_back(std::make_unique<Descriptor>(descriptor));
        return descriptor;
    }

    void extract(zip_t* zip, int root, const Entry& entry)
    {
        const std::string& name = entry.name;
        std::vector<std::unique_ptr<Descriptor>> held;
        int parent = openParent(root, entry, name, held);
        const std::string& last = entry.components.back();
        switch (entry.type) {
        case EntryType::folder: {
            int folder = openFolder(parent, last, entry.permissions, name, held);
            // mkdirat() is subject to the umask and leaves an existing folder's mode as it was, so
            // the mode is set again here. The owner keeps access for entries that follow inside
            // the folder.
            fchmod(folder, entry.permissions | 0700);
            break;
        }
        case EntryType::link: {
            std::string target = readAll(zip, entry, name);
            // symlinkat() does not replace an existing name, so an old file or link goes first.
            // Finding nothing to remove is the usual case, hence no check; a folder stays and
            // makes symlinkat() fail.
            unlinkat(parent, last.c_str(), 0);
            if (symlinkat(target.c_str(), parent, last.c_str()) != 0)
                failWrite(name, errno);
            links_.push_back(entry.components);
            break;
        }
        case EntryType::file: {
            std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(zip, entry.index, 0));
            if (!file)
                throw ArchiveError(Kind::damaged, archive_, name, zip_strerror(zip));
            // An existing file is emptied and reused. A new one is readable by its owner alone
            // until its content is complete.
            Descriptor out(openat(parent, last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (out.value < 0) {
                int error = errno;
                if (error == ELOOP)
                    throw ArchiveError(Kind::unsafeEntry, archive_, name, "a link stands where the file belongs");
                failWrite(name, error);
            }
            char buffer[64 * 1024];
            for (;;) {
                // libzip checks the CRC-32 when the entry's end is read.
                zip_int64_t length = zip_fread(file.get(), buffer, sizeof buffer);
                if (length < 0)
                    throw ArchiveError(Kind::damaged, archive_, name, zip_file_strerror(file.get()));
                if (length == 0)
                    break;
                // write() may take only part of the buffer, so the rest is offered again; an
                // interrupted call is repeated from the same position.
                for (zip_int64_t written = 0; written < length;) {
                    ssize_t done = write(out.value, buffer + written, static_cast<size_t>(length - written));
                    if (done < 0 && errno != EINTR)
                        failWrite(name, errno);
                    if (done > 0)
                        written += done;
                }
            }
            fchmod(out.value, entry.permissions | 0600);
            if (entry.modified) {
                // Set after the last write, as writing would move the modification time again.
                struct timespec times[2] = { { entry.modified, 0 }, { entry.modified, 0 } };
                futimens(out.value, times);
            }
            break;
        }
        }
    }

    // Links may chain ("a" -> ".", "b" -> "a/.."): once all exist, each must still resolve inside.
    void checkLinks()
    {
        std::error_code error;
        auto root = fs::weakly_canonical(destination_, error);
        for (const auto& components : links_) {
            fs::path link = destination_;
            for (const auto& component : components)
                link /= component;
            // The weak form also accepts a path whose end does not exist, so a link to a missing
            // target inside the destination passes.
            auto resolved = fs::weakly_canonical(link, error);
            // Compares whole path components: the root must be used up entirely by the match, so
            // "/out" is no prefix of "/outside".
            auto [end, rest] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
            if (error || end != root.end()) {
                // Removes the link itself, not what it points to.
                fs::remove(link, error);
                throw ArchiveError(Kind::unsafeEntry, archive_, link.lexically_relative(destination_).native(),
                    "the link leads outside the destination");
            }
        }
    }

    [[noreturn]] void failWrite(const std::string& name, int error)
    {
        throw ArchiveError(Kind::cannotWrite, archive_, name, systemError(error));
    }

    std::string archive_;
    fs::path destination_;
    std::vector<std::vector<std::string>> links_;
};

}

void ZipArchive::archive(const Platform::URL& item, const Platform::URL& archive)
{
    std::string archivePath = archive.fileSystemPath().native();
    auto itemPath = item.fileSystemPath();
    struct stat info {};
    // With lstat() a link whose target is missing still counts as an item and can be archived.
    if (!item.isFileURL() || lstat(itemPath.c_str(), &info) != 0)
        throw ArchiveError(Kind::missingItem, archivePath, "", "nothing to archive at " + itemPath.native());

    int code = 0;
    // An archive already at this path is started afresh rather than added to.
    zip_t* zip = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        throw ArchiveError(Kind::cannotWrite, archivePath, "", describeCode(code));
    try {
        Writer(zip, archivePath).add(itemPath, item.lastPathComponent());
    } catch (...) {
        // Drops the pending entries without writing them, and frees the handle, which nothing else
        // owns.
        zip_discard(zip);
        throw;
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close() leaves the handle alive: the reason is read from it first, then it
        // is discarded.
        std::string reason = zip_strerror(zip);
        zip_discard(zip);
        throw ArchiveError(Kind::cannotWrite, archivePath, "", reason);
    }
}

void ZipArchive::extract(const Platform::URL& archive, const Platform::URL& destination)
{
    Extractor(archive.fileSystemPath().native(), destination.fileSystemPath()).run();
}

}
