/*
 * Builds, names and looks inside file wrappers, turning absent children, data or attributes into a
 * FileWrapperError or an empty result. The child and content lookups run as write blocks on one
 * process-wide queue and hand out shared pointers or copied bytes, so no reference into the child
 * map leaves a block. The other helpers use the wrapper directly. A separate recursive step
 * attaches to named wrappers their location below a folder, which can be read back later.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"

#include <Platform/JSONCoding.h>
#include <Platform/ReaderWriterQueue.h>

#include <openssl/evp.h>
#include <stdexcept>

namespace TNZelvoExtensions {

using Platform::Data;

namespace {

// Created on first use and never destroyed, so that no thread can outlive it at exit.
const Platform::ReaderWriterQueue& fileWrapperLockQueue()
{
    static const auto* queue = new Platform::ReaderWriterQueue("com.ostrand.tavrin.fileWrapperLockQueue");
    return *queue;
}

// The address of this tag is the key of the attached location.
const char originalContentURLKey = 0;

std::string messageFor(FileWrapperError::Kind kind, const std::string& filename)
{
    switch (kind) {
    case FileWrapperError::Kind::fileNotFound: return "fileNotFound: no file named \"" + filename + "\"";
    case FileWrapperError::Kind::noDataFound: return "noDataFound: the file wrapper holds no data";
    case FileWrapperError::Kind::noContent: return "noContent: the file wrapper has no such content";
    }
    return "file wrapper error";
}

const Data& regularContents(const FileWrapper& wrapper)
{
    // A null pointer means there are no regular contents. Otherwise the reference handed back
    // belongs to the wrapper and is usable only as long as the wrapper keeps those contents.
    const Data* contents = wrapper.regularFileContents();
    if (!contents)
        throw FileWrapperError::noContent();
    return *contents;
}

}

// Members are initialised in the order of their declaration, so kind_ and filename_ must be
// declared before message_, which is built from them.
FileWrapperError::FileWrapperError(Kind kind, std::string filename)
    : kind_(kind)
    , filename_(std::move(filename))
    , message_(messageFor(kind_, filename_))
{
}

std::shared_ptr<FileWrapper> regularFileWrapper(Data contents, std::string named)
{
    auto wrapper = FileWrapper::regularFile(std::move(contents));
    wrapper->setPreferredFilename(std::move(named));
    return wrapper;
}

std::shared_ptr<FileWrapper> fileWrapper(const Platform::URL& url, FileWrapper::ReadingOptions options, std::string named)
{
    auto wrapper = FileWrapper::read(url, options);
    wrapper->setPreferredFilename(std::move(named));
    return wrapper;
}

std::shared_ptr<FileWrapper> childWrapper(const FileWrapper& wrapper, std::string_view name)
{
    return fileWrapperLockQueue().write([&]() -> std::shared_ptr<FileWrapper> {
        const auto& children = wrapper.fileWrappers();
        auto found = children.find(name);
        // An unknown name gives a null pointer here, whereas childWrapperContent throws for it.
        return found == children.end() ? nullptr : found->second;
    });
}

Data childWrapperContent(const FileWrapper& wrapper, std::string_view name)
{
    return fileWrapperLockQueue().write([&] {
        const auto& children = wrapper.fileWrappers();
        auto found = children.find(name);
        // A missing child and a child without regular contents both end up as null, so the caller
        // gets fileNotFound in either case.
        const Data* contents = found == children.end() ? nullptr : found->second->regularFileContents();
        if (!contents)
            throw FileWrapperError::fileNotFound(std::string(name));
        // The lambda's deduced return type is a value, so the bytes are copied while the block
        // still runs.
        return *contents;
    });
}

Data wrapperContent(const FileWrapper& wrapper)
{
    return fileWrapperLockQueue().write([&] {
        const Data* contents = wrapper.regularFileContents();
        if (!contents)
            throw FileWrapperError::noDataFound();
        return *contents;
    });
}

Platform::JSON JSONObject(const FileWrapper& wrapper)
{
    return Platform::parseJSON(regularContents(wrapper));
}

bool contains(const FileWrapper& wrapper, std::string_view name)
{
    return wrapper.fileWrappers().contains(name);
}

std::shared_ptr<FileWrapper> named(std::shared_ptr<FileWrapper> wrapper, std::string name)
{
    // The name is changed on the wrapper passed in, which is also the one returned; no copy is
    // made, so other holders see the new name. The pointer must not be null.
    wrapper->setPreferredFilename(std::move(name));
    return wrapper;
}

// Reads the size from the stored attributes instead of counting bytes. A wrapper that is not a
// regular file, a missing attribute and an attribute of another type all throw noContent.
std::int64_t contentSize(const FileWrapper& wrapper)
{
    if (!wrapper.isRegularFile())
        throw FileWrapperError::noContent();
    auto found = wrapper.fileAttributes().find(Platform::FileAttributeKey::size);
    if (found == wrapper.fileAttributes().end())
        throw FileWrapperError::noContent();
    if (const auto* size = std::get_if<std::int64_t>(&found->second))
        return *size;
    throw FileWrapperError::noContent();
}

Platform::Date contentModificationDate(const FileWrapper& wrapper)
{
    if (!wrapper.isRegularFile())
        throw FileWrapperError::noContent();
    // As with the size, the date comes from the wrapper's attributes, not from a fresh look at the
    // disk.
    auto found = wrapper.fileAttributes().find(Platform::FileAttributeKey::modificationDate);
    if (found == wrapper.fileAttributes().end())
        throw FileWrapperError::noContent();
    if (const auto* date = std::get_if<Platform::Date>(&found->second))
        return *date;
    throw FileWrapperError::noContent();
}

Data contentChecksum(const FileWrapper& wrapper)
{
    const Data& contents = regularContents(wrapper);
    // The buffer starts at the largest size OpenSSL may need for a digest and is then cut to the
    // length reported, which is 16 bytes for MD5.
    Data digest(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (EVP_Digest(contents.data(), contents.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available from OpenSSL");
    digest.resize(length);
    return digest;
}

std::optional<Platform::URL> originalContentURL(const FileWrapper& wrapper)
{
    const std::any* value = wrapper.associatedObject(&originalContentURLKey);
    if (!value)
        return std::nullopt;
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // such a value counts as no location.
    if (const auto* url = std::any_cast<Platform::URL>(value))
        return *url;
    return std::nullopt;
}

// Attaches folder plus preferred name to the wrapper and passes that location down as the folder
// of its children. With the folder /a, a wrapper named Doc gets /a/Doc and its child img gets
// /a/Doc/img. A wrapper without a preferred name ends the walk, so nothing below it is updated.
void updateOriginalContentURL(FileWrapper& wrapper, const std::optional<Platform::URL>& folder)
{
    if (!folder)
        return;
    const auto& name = wrapper.preferredFilename();
    if (!name)
        return;
    Platform::URL location = folder->appendingPathComponent(*name);
    wrapper.setAssociatedObject(&originalContentURLKey, location);
    for (const auto& [key, child] : wrapper.fileWrappers())
        updateOriginalContentURL(*child, location);
}

}
