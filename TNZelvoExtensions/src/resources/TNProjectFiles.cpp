/*
 * Keeps two lists of project files: a development list whose fields may all be unset, and the
 * finished list, where the texts are required. TNProjectFiles::from turns the first into the
 * second and drops incomplete entries. The JSON holds only names and texts, so after decoding
 * restoreWrappers has to connect each entry with its files in the folder.
 */
#include "TNZelvoExtensions/TNProjectFiles.h"

#include "TNZelvoExtensions/TNResources.h"

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// Looks among the folder's direct entries only and gives null when there is none of that name.
std::shared_ptr<Platform::FileWrapper> child(const Platform::FileWrapper& folder, const std::string& name)
{
    const auto& files = folder.fileWrappers();
    auto found = files.find(name);
    return found == files.end() ? nullptr : found->second;
}

}

// Everything but infoURL is required. The wrappers and the encryption key are not part of the
// record and stay unset until restoreWrappers is called.
TNProjectFile TNProjectFile::decode(const Platform::Decoder& decoder)
{
    auto container = decoder.container();
    TNProjectFile file;
    file.filename = container.decode<std::string>("filename");
    file.title = container.decode<std::string>("title");
    file.description = container.decode<std::string>("description");
    file.thumbnail = container.decode<std::string>("thumbnail");
    file.infoURL = container.decodeIfPresent<std::string>("infoURL");
    return file;
}

void TNProjectFile::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("filename", filename);
    container.encode("title", title);
    container.encode("description", description);
    container.encode("thumbnail", thumbnail);
    container.encodeIfPresent("infoURL", infoURL);
}

// Every field may be absent, so an unfinished entry still loads; from decides later whether it is
// complete.
TNDevProjectFile TNDevProjectFile::decode(const Platform::Decoder& decoder)
{
    auto container = decoder.container();
    TNDevProjectFile file;
    file.filename = container.decodeIfPresent<std::string>("filename");
    file.title = container.decodeIfPresent<std::string>("title");
    file.description = container.decodeIfPresent<std::string>("description");
    file.thumbnail = container.decodeIfPresent<std::string>("thumbnail");
    file.infoURL = container.decodeIfPresent<std::string>("infoURL");
    return file;
}

// Unset fields are left out of the record and are therefore unset again after decoding.
void TNDevProjectFile::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encodeIfPresent("filename", filename);
    container.encodeIfPresent("title", title);
    container.encodeIfPresent("description", description);
    container.encodeIfPresent("thumbnail", thumbnail);
    container.encodeIfPresent("infoURL", infoURL);
}

// Accepts a null folder or one that is no directory and then clears the wrappers, unlike
// TNProjectFiles::restoreWrappers, which throws. Either way both wrappers of every entry are
// replaced, so none from an earlier folder is left.
void TNDevProjectFiles::restoreWrappers(const Platform::FileWrapper* folder)
{
    if (!projects)
        return;
    for (auto& file : *projects) {
        if (folder && folder->isDirectory()) {
            file.projectWrapper = child(*folder, file.filename.value_or(""));
            file.thumbnailWrapper = child(*folder, file.thumbnail.value_or(""));
        } else {
            file.projectWrapper = nullptr;
            file.thumbnailWrapper = nullptr;
        }
    }
}

// The list itself may be absent, which differs from an empty one: from gives nullopt for the first
// and an empty list for the second.
TNDevProjectFiles TNDevProjectFiles::decode(const Platform::Decoder& decoder)
{
    TNDevProjectFiles list;
    list.projects = decoder.container().decodeIfPresent<std::vector<TNDevProjectFile>>("projects");
    return list;
}

void TNDevProjectFiles::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encodeIfPresent("projects", projects);
}

// An entry needs a filename, title, description and thumbnail to be taken over; infoURL may be
// unset. Of three entries with one lacking its thumbnail, two arrive, in their old order and
// without an error. The result can therefore be present but empty.
std::optional<TNProjectFiles> TNProjectFiles::from(const std::optional<TNDevProjectFiles>& devProjectFiles)
{
    if (!devProjectFiles || !devProjectFiles->projects)
        return std::nullopt;
    TNProjectFiles list;
    for (const auto& dev : *devProjectFiles->projects) {
        if (!dev.filename || !dev.title || !dev.description || !dev.thumbnail)
            continue;
        // The values are matched to the fields by position, so a field added to or moved within
        // TNProjectFile must be followed here. The wrappers are shared with the development entry,
        // not loaded again.
        list.projects.push_back(TNProjectFile { *dev.filename, *dev.title, *dev.description, *dev.thumbnail, dev.infoURL, dev.projectWrapper,
            dev.thumbnailWrapper, std::nullopt });
    }
    return list;
}

// Throws before touching any entry if the wrapper is no folder. A single file that is not in the
// folder raises no error: its wrapper becomes null, so users have to check for that.
void TNProjectFiles::restoreWrappers(const Platform::FileWrapper& folder, const std::optional<EncryptionKey>& encryptionKey)
{
    if (!folder.isDirectory())
        throw TNResourceError(TNResourceError::Kind::loading, "the project files are no folder");
    for (auto& file : projects) {
        file.projectWrapper = child(folder, file.filename);
        file.thumbnailWrapper = child(folder, file.thumbnail);
        // The same key goes to every entry; passing none removes a key set before.
        file.encryptionKey = encryptionKey;
    }
}

// The list is required here, while the development list may do without it.
TNProjectFiles TNProjectFiles::decode(const Platform::Decoder& decoder)
{
    TNProjectFiles list;
    list.projects = decoder.container().decode<std::vector<TNProjectFile>>("projects");
    return list;
}

void TNProjectFiles::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("projects", projects);
}

}
