/*
 * Gives a file name its own temporary folder that lasts as long as its object. The other
 * constructors delegate to the one that creates a folder named by a random UUID; url() joins the
 * file name to that folder, and the file itself is not created here. zipped() and unzip() hand
 * these URLs to ZipArchive. The destructor has the folder removed with all its contents, so a URL
 * must not be used after its object is gone.
 */
#include "TNZelvoExtensions/VolatileFileURL.h"

#include "TNZelvoExtensions/TemporaryFolders.h"
#include "TNZelvoExtensions/URLHelpers.h"
#include "TNZelvoExtensions/ZipArchive.h"

#include <Platform/UUID.h>

#include <Platform/DispatchQueue.h>

#include <sys/stat.h>

namespace TNZelvoExtensions {

VolatileFileURL::VolatileFileURL(std::string filename)
    : VolatileFileURL(std::nullopt, std::move(filename))
{
}

VolatileFileURL::VolatileFileURL(const Platform::URL& url)
    : VolatileFileURL(url, url.lastPathComponent())
{
}

VolatileFileURL::VolatileFileURL(std::optional<Platform::URL> originalURL, std::string filename)
    : originalURL_(std::move(originalURL))
    , filename_(std::move(filename))
{
    tmpURL_ = makeApplicationTempDir().appendingPathComponent(Platform::UUID::random().uuidString(), Platform::URL::DirectoryHint::isDirectory);
    auto path = tmpURL_.fileSystemPath();
    // mkdir makes one level only, so the parent folder must already exist.
    if (mkdir(path.c_str(), 0700) != 0)
        throw std::filesystem::filesystem_error("cannot make the temporary folder", path, std::error_code(errno, std::generic_category()));
}

VolatileFileURL::~VolatileFileURL()
{
    // The block holds a copy of the URL because this object may be gone when it runs.
    Platform::DispatchQueue::global(Platform::QualityOfService::background).async([folder = tmpURL_] {
        std::error_code ignored;
        if (folder.isFileURL())
            std::filesystem::remove_all(folder.fileSystemPath(), ignored);
    });
}

Platform::URL VolatileFileURL::url() const { return tmpURL_.appendingPathComponent(filename_); }

std::shared_ptr<VolatileFileURL> VolatileFileURL::zipped() const
{
    Platform::URL source = url();
    // The archive gets a folder of its own, so it can outlive this object.
    auto archive = std::make_shared<VolatileFileURL>(source.appendingPathExtension("zip"));
    ZipArchive::archive(source, archive->url());
    return archive;
}

void VolatileFileURL::unzip(const Platform::URL& archive, const VolatileFileURL& target)
{
    ZipArchive::extract(archive, target.tmpURL());
}

std::uint64_t VolatileFileURL::fileSize() const { return TNZelvoExtensions::fileSize(url()); }

std::string VolatileFileURL::prettySize() const { return TNZelvoExtensions::prettySize(url()); }

}
