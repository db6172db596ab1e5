// Reading a resource's content: bytes (decrypted), text, picture, byte count and a temporary copy.
#include "TNZelvoExtensions/TNResource.h"

#include "files/NewFile.h"
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNZelvoEncryption.h"
#include "TNZelvoExtensions/TemporaryFolders.h"

#include <Platform/FileWrapper.h>
#include <Platform/URLError.h>
#include <Platform/UUID.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <unicode/utf8.h>

namespace TNZelvoExtensions {

namespace {

// Steps through the bytes one code point at a time and stops at the first ill-formed sequence.
// Empty content passes, because the loop never runs. The ICU macro works with 32-bit offsets, so
// anything longer than INT32_MAX bytes is turned down before the narrowed length is used.
bool isValidUTF8(const Platform::Data& bytes)
{
    const auto* text = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c;
        // U8_NEXT moves offset past what it has read, so the loop ends even on bad input, and it
        // sets c below zero for an ill-formed sequence.
        U8_NEXT(text, offset, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

}

// Both a missing wrapper and a wrapper that is no regular file, such as a folder, end in badURL.
// With an encryptionKey set, the content is decrypted anew on each call.
Platform::Data TNResource::wrapperFileContent() const
{
    if (!wrapper_)
        throw Platform::URLError(Platform::URLError::Code::badURL, "the resource has no content");
    const Platform::Data* contents = wrapper_->regularFileContents();
    if (!contents)
        throw Platform::URLError(Platform::URLError::Code::badURL, "the resource's content is no regular file");
    if (encryptionKey)
        return TNZelvoEncryption::decryptData(*contents, *encryptionKey);
    return *contents;
}

// Leaves error untouched on success, so callers should test the returned optional and not the
// pointer.
std::optional<Platform::Data> TNResource::wrapperFileContent(std::exception_ptr& error) const
{
    try {
        return wrapperFileContent();
    } catch (...) {
        error = std::current_exception();
        return std::nullopt;
    }
}

// Fills the cache on first use and hands out a copy of the text. A failed read or invalid UTF-8
// throws before anything is stored, so the next call tries again.
std::string TNResource::stringContents() const
{
    if (auto cached = cachedStringLockQueue_.read([&] { return cachedStringContent_; }))
        return *cached;
    return cachedStringLockQueue_.write([&] {
        // Another thread may have filled the cache between the read above and this write, so it is
        // checked a second time.
        if (cachedStringContent_)
            return *cachedStringContent_;
        // Through wrapperFileContent so that a sealed text is opened, not misread as its envelope.
        Platform::Data bytes = wrapperFileContent();
        if (!isValidUTF8(bytes))
            throw Platform::URLError(Platform::URLError::Code::badURL, "the resource's content is not UTF-8 text");
        cachedStringContent_ = std::string(bytes.begin(), bytes.end());
        return *cachedStringContent_;
    });
}

std::optional<std::string> TNResource::stringContents(std::exception_ptr& error) const
{
    try {
        return stringContents();
    } catch (...) {
        error = std::current_exception();
        return std::nullopt;
    }
}

Platform::Image TNResource::image() const
{
    auto picture = Platform::Image::fromData(wrapperFileContent());
    if (!picture)
        throw ResourceError(ResourceError::Kind::BadImage);
    return *picture;
}

std::optional<Platform::Image> TNResource::image(std::exception_ptr& error) const
{
    try {
        return image();
    } catch (...) {
        error = std::current_exception();
        return std::nullopt;
    }
}

// The lock covers only the cached value, not the measuring. Two threads may therefore both work
// out the count on first use, and each stores its own result.
std::int64_t TNResource::fileByteCount() const
{
    {
        std::lock_guard lock(fileByteCountLock_);
        if (cachedFileByteCount_)
            return *cachedFileByteCount_;
    }
    std::optional<std::int64_t> count;
    // The size attribute is the stored size: for sealed content that is not the size of what is read.
    if (wrapper_ && !encryptionKey) {
        // A size attribute that is absent or of another type leaves count empty, and the content
        // is then read and measured below.
        auto found = wrapper_->fileAttributes().find(Platform::FileAttributeKey::size);
        if (found != wrapper_->fileAttributes().end())
            if (const auto* size = std::get_if<std::int64_t>(&found->second))
                count = *size;
    }
    if (!count)
        count = static_cast<std::int64_t>(wrapperFileContent().size());
    std::lock_guard lock(fileByteCountLock_);
    cachedFileByteCount_ = count;
    return *count;
}

// Writes the content out once and then keeps returning the same address. Any failure gives no
// address and remembers nothing, so a later call starts over.
std::optional<Platform::URL> TNResource::temporaryWrapperContentURL()
{
    if (temporaryWrapperContentURL_)
        return temporaryWrapperContentURL_;
    std::exception_ptr error;
    auto bytes = wrapperFileContent(error);
    if (!bytes)
        return std::nullopt;
    auto extension = webSafeExt();
    if (!extension)
        return std::nullopt;
    // A random name keeps the copies of different resources apart in the shared folder. An
    // extension of "png" gives "<UUID>.png", while "" or "a/b" leaves the bare UUID.
    std::string filename = Platform::UUID::random().uuidString();
    // The extension comes from the name; it must not turn the file name into a path.
    if (!extension->empty() && extension->find('/') == std::string::npos)
        filename += "." + *extension;
    auto url = applicationTempDir().appendingPathComponent(filename);
    // Decrypted content lands here: readable by its owner only, and never an address of a missing file.
    if (!writeNewFile(url.fileSystemPath(), *bytes, 0600))
        return std::nullopt;
    temporaryWrapperContentURL_ = url;
    return url;
}

// The entries are lowercase and carry no dot, so "PNG" or ".png" is not found. The transparent
// comparator allows lookups by string_view without building a string.
const std::set<std::string, std::less<>>& TNResource::alphaPreservingExtensions()
{
    static const std::set<std::string, std::less<>> extensions { "png", "webp", "avif", "gif", "tif", "tiff", "ico" };
    return extensions;
}

}
