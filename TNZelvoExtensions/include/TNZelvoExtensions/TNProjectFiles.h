#pragma once

#include "TNZelvoExtensions/EncryptionKey.h"

#include <Platform/Forward.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// One ready-made project a pack offers: the project file and thumbnail in the pack's project folder,
/// with its title, description and an optional information link.
struct TNProjectFile {
    std::string filename;
    std::string title;
    std::string description;
    std::string thumbnail;
    std::optional<std::string> infoURL;
    /// Attached by TNProjectFiles::restoreWrappers; not coded.
    std::shared_ptr<Platform::FileWrapper> projectWrapper;
    std::shared_ptr<Platform::FileWrapper> thumbnailWrapper;
    std::optional<EncryptionKey> encryptionKey;

    /// Throws Platform::DecodingError when one of the four texts is missing or a value is no string.
    static TNProjectFile decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// An entry of a source pack's project list: every text optional, files unencrypted.
struct TNDevProjectFile {
    std::optional<std::string> filename;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> thumbnail;
    std::optional<std::string> infoURL;
    std::shared_ptr<Platform::FileWrapper> projectWrapper;
    std::shared_ptr<Platform::FileWrapper> thumbnailWrapper;

    static TNDevProjectFile decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

struct TNDevProjectFiles {
    std::optional<std::vector<TNDevProjectFile>> projects;

    /// Attaches each entry's files from `folder`; without a folder (or with one that is no directory)
    /// every entry loses its files. Never throws.
    void restoreWrappers(const Platform::FileWrapper* folder);

    static TNDevProjectFiles decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// A packaged pack's project list.
struct TNProjectFiles {
    std::vector<TNProjectFile> projects;

    /// The entries of a dev list whose four texts are present, in order; absent without a list.
    static std::optional<TNProjectFiles> from(const std::optional<TNDevProjectFiles>& devProjectFiles);
    /// Attaches each entry's project and thumbnail from `folder` (absent when missing) and gives each the
    /// key. Throws TNResourceError (loading) and changes nothing when `folder` is no directory.
    void restoreWrappers(const Platform::FileWrapper& folder, const std::optional<EncryptionKey>& encryptionKey);

    /// Throws Platform::DecodingError; one bad entry fails the whole list.
    static TNProjectFiles decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
