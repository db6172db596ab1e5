#pragma once

#include "TNZelvoExtensions/EncryptionKey.h"
#include "TNZelvoExtensions/TNResourcePublishers.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace TNZelvoExtensions {

class TNResource;

/// What the library store throws.
class TNResourceError : public std::runtime_error {
public:
    enum class Kind { loading };
    TNResourceError(Kind kind, const std::string& message)
        : std::runtime_error(message)
        , kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// A site's (or pack's) resource library: the tree of resources under one root folder, an index of every
/// resource by identifier, the content files of removed resources until the next save, and the JSON form.
///
/// The index follows the tree through the library's publishers, which every resource of the tree shares:
/// whatever the tree operations attach or detach enters or leaves the index, with all its descendants.
/// No lock: one thread at a time; publishers deliver synchronously, so the index is current when a tree
/// operation returns.
///
/// Decoding tolerates an inconsistent "children" map, so that one bad link never loses a whole library:
/// an identifier that names no resource (as parent or child) is skipped, and so is an identifier listed
/// a second time, the root listed as a child, and a link that would make a folder its own ancestor. Each
/// skipped link prints one line. A "root" that names no resource fails the decoding. A resource listed under
/// a key other than its own identifier is indexed by its identifier (one line is printed).
class TNResources {
public:
    using ResourcePublishers = TNResourcePublishers;
    using ResourcePtr = std::shared_ptr<TNResource>;

    /// A library holding only its root, a folder named "Resources".
    TNResources();
    ~TNResources();
    TNResources(const TNResources&) = delete;
    TNResources& operator=(const TNResources&) = delete;

    const ResourcePtr& rootResource() const;
    const std::string& rootIdentifier() const { return rootIdentifier_; }

    /// The preferred file names of resources removed since the last clearDirtyState().
    std::set<std::string> removedResources;
    const ResourcePublishers& publishers() const { return publishers_; }

    /// Absent when no resource has the identifier.
    ResourcePtr resource(const std::string& identifier) const;
    /// Every resource, root included, in no defined order.
    std::vector<ResourcePtr> resources() const;
    std::vector<std::string> resourceIds() const;
    const std::unordered_map<std::string, ResourcePtr>& resourceIndex() const { return index_; }

    /// Writes the JSON form to the file: a temporary sibling first, renamed into place, so a crash
    /// leaves the old file or the new one. Throws Platform::EncodingError or std::filesystem::filesystem_error;
    /// the store does not change.
    void writeMetadataTo(const Platform::URL& url) const;
    /// Gives every resource the child of `folder` named by its preferred file name (none when there is
    /// none), forgets its cached byte count and gives it `encryptionKey`. Throws TNResourceError (loading)
    /// and changes nothing when `folder` is no directory.
    void restoreWrappers(const Platform::FileWrapper& folder, const std::optional<EncryptionKey>& encryptionKey);
    void clearDirtyState() { removedResources.clear(); }

    /// Throws Platform::DecodingError for a missing key, a resource that fails, or a root that names none.
    static std::shared_ptr<TNResources> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
    /// The compact JSON text of `encode`, written resource by resource: a large library never becomes one
    /// tree of values. Throws Platform::EncodingError.
    std::string encodedText() const;

private:
    struct Decoding {
        explicit Decoding() = default;
    };

public:
    explicit TNResources(Decoding);

private:
    void subscribe();

    std::unordered_map<std::string, ResourcePtr> index_;
    std::string rootIdentifier_;
    ResourcePublishers publishers_;
    Platform::AnyCancellable resourcesAddedSub_;
    Platform::AnyCancellable resourcesRemovedSub_;
};

}

template<>
struct Platform::Coding<std::shared_ptr<TNZelvoExtensions::TNResources>> {
    static std::shared_ptr<TNZelvoExtensions::TNResources> decode(const Decoder& decoder) { return TNZelvoExtensions::TNResources::decode(decoder); }
    static void encode(Encoder& encoder, const std::shared_ptr<TNZelvoExtensions::TNResources>& value) { value->encode(encoder); }
};
