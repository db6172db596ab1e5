/*
 * Keeps an index of resources by identifier in step with their tree, and writes and reads both as
 * JSON. Changes are made on the resources themselves; their added and removed messages then update
 * `index_` and `removedResources`. Decoding works in a fixed order: resources first, then the
 * root, then the child lists, and only at the end the publishers and the subscriptions. The
 * content files are a separate step, in which `restoreWrappers` gives each indexed resource its
 * file by name.
 */
#include "TNZelvoExtensions/TNResources.h"

#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace TNZelvoExtensions {

// The root is put into the index by hand, since no message announces it.
TNResources::TNResources()
{
    auto root = TNResource::folder("Resources");
    root->setPublishers(publishers_);
    // Has to be read before the next line moves `root` away and leaves it null.
    rootIdentifier_ = root->identifier;
    index_.emplace(rootIdentifier_, std::move(root));
    subscribe();
}

// Used by `decode`: makes no root and subscribes to nothing, so `rootResource` throws until
// `decode` has filled the index.
TNResources::TNResources(Decoding)
{
}

TNResources::~TNResources() = default;

// The callbacks capture `this`, so the store must stay at its address while they are active. A
// move within the tree arrives as removed and then added, which ends with the resource indexed and
// its file name no longer listed as removed.
void TNResources::subscribe()
{
    // The tokens are members: the subscriptions end with the store.
    resourcesAddedSub_ = publishers_.resourcesAdded->sink([this](const std::vector<ResourcePtr>& added) {
        // A file name that is in use again must not stay among the removed ones.
        for (const auto& resource : added)
            removedResources.erase(resource->preferredFilename());
        for (const auto& resource : added)
            index_[resource->identifier] = resource;
    });
    resourcesRemovedSub_ = publishers_.resourcesRemoved->sink([this](const std::vector<ResourcePtr>& removed) {
        for (const auto& resource : removed)
            removedResources.insert(resource->preferredFilename());
        for (const auto& resource : removed)
            index_.erase(resource->identifier);
    });
}

// Throws `std::out_of_range` if the root is not in the index. The reference points at the index
// entry itself, so take a copy before doing anything that could erase it.
const TNResources::ResourcePtr& TNResources::rootResource() const
{
    return index_.at(rootIdentifier_);
}

TNResources::ResourcePtr TNResources::resource(const std::string& identifier) const
{
    auto found = index_.find(identifier);
    return found == index_.end() ? nullptr : found->second;
}

// Gives the root and the folders too, in the order of the index rather than that of the tree.
std::vector<TNResources::ResourcePtr> TNResources::resources() const
{
    std::vector<ResourcePtr> all;
    all.reserve(index_.size());
    for (const auto& [identifier, resource] : index_)
        all.push_back(resource);
    return all;
}

std::vector<std::string> TNResources::resourceIds() const
{
    std::vector<std::string> identifiers;
    identifiers.reserve(index_.size());
    for (const auto& [identifier, resource] : index_)
        identifiers.push_back(identifier);
    return identifiers;
}

void TNResources::writeMetadataTo(const Platform::URL& url) const
{
    // FileWrapper writes a temporary sibling and renames it into place.
    Platform::FileWrapper::regularFile(Platform::dataFromString(encodedText()))->write(url);
}

// Content is matched by `preferredFilename`. A resource without a matching file gets a null
// wrapper, which also clears an earlier one, and the key is set on every resource whether or not
// its file was found.
void TNResources::restoreWrappers(const Platform::FileWrapper& folder, const std::optional<EncryptionKey>& encryptionKey)
{
    // Checked before the loop, so a wrong argument leaves the resources untouched.
    if (!folder.isDirectory())
        throw TNResourceError(TNResourceError::Kind::loading, "the resource content is no folder");
    const auto& files = folder.fileWrappers();
    for (const auto& [identifier, resource] : index_) {
        auto found = files.find(resource->preferredFilename());
        resource->setWrapper(found == files.end() ? nullptr : found->second);
        resource->encryptionKey = encryptionKey;
    }
}

// An unknown root stops the loading with an error. A faulty entry in a child list is only logged
// and skipped, so the rest of the library still loads.
std::shared_ptr<TNResources> TNResources::decode(const Platform::Decoder& decoder)
{
    auto store = std::make_shared<TNResources>(Decoding {});
    auto container = decoder.container();
    auto resources = container.nestedContainer("resources");
    store->index_.reserve(resources.count());
    resources.decodeEach<std::shared_ptr<TNResource>>([&](const std::string& key, std::shared_ptr<TNResource> resource) {
        // The index follows the tree by each resource's own identifier: a key that disagrees would leave
        // the resource unreachable by the tree's links and its notifications.
        if (key != resource->identifier)
            Platform::printLine("Resource library: the resource listed under " + key + " is " + resource->identifier + ", indexed as such");
        auto identifier = resource->identifier;
        store->index_[identifier] = std::move(resource);
    });
    store->rootIdentifier_ = container.decode<std::string>("root");
    // Must pass before `at` below looks the root up.
    if (!store->index_.contains(store->rootIdentifier_))
        throw container.dataCorrupted("root", "The root " + store->rootIdentifier_ + " names no resource of the library");

    // Each folder's list is built whole and assigned once: nothing listens yet, and a large folder is not
    // copied once per child.
    auto children = container.nestedContainer("children");
    // Holds the children that already have a folder. The first list to name a child keeps it: if A
    // and B both list x, x stays in the one read first.
    std::unordered_set<const TNResource*> attached;
    attached.reserve(store->index_.size());
    const TNResource* root = store->index_.at(store->rootIdentifier_).get();
    children.decodeEach<std::vector<std::string>>([&](const std::string& parentIdentifier, const std::vector<std::string>& childIdentifiers) {
        auto parentFound = store->index_.find(parentIdentifier);
        if (parentFound == store->index_.end()) {
            Platform::printLine("Resource library: skipped the children of " + parentIdentifier + ", which names no resource");
            return;
        }
        // The reference stays valid through the loop, as no entry is added to the index or removed
        // from it here.
        const auto& parent = parentFound->second;
        auto list = parent->children();
        for (const auto& childIdentifier : childIdentifiers) {
            auto childFound = store->index_.find(childIdentifier);
            if (childFound == store->index_.end()) {
                Platform::printLine("Resource library: skipped the child " + childIdentifier + " of " + parentIdentifier + ", which names no resource");
                continue;
            }
            const auto& child = childFound->second;
            if (child.get() == root || attached.contains(child.get())) {
                Platform::printLine("Resource library: skipped the child " + childIdentifier + " of " + parentIdentifier + ", listed more than once or the root");
                continue;
            }
            // Finds loops through the parent links set so far. If A already holds B, and B's list
            // names A, the climb from B reaches A and A is skipped. A folder listing itself is
            // caught too, because the climb starts at the folder.
            if (parent->isDescendedFrom(child)) {
                Platform::printLine("Resource library: skipped the child " + childIdentifier + " of " + parentIdentifier + ", which would contain itself");
                continue;
            }
            attached.insert(child.get());
            // Set at once rather than together with the list: the loop check above sees only links
            // that are already in place.
            child->setParent(parent);
            list.push_back(child);
        }
        // Linking through `setParent` and `setChildren`, not `append`, avoids one added message
        // and one list copy per child.
        parent->setChildren(std::move(list));
    });
    // Every resource of the index gets them, so one call each without descending covers the tree.
    for (const auto& [identifier, resource] : store->index_)
        resource->publishers_ = store->publishers_;
    // Needs no catching up, since the index was filled directly above. Resources that no list
    // names remain in it without a parent and are written out again on saving.
    store->subscribe();
    return store;
}

// Writes the resources, the root's identifier and the child lists. `encodedText` builds the same
// text by hand, so a change to the members or their order has to be made in both.
void TNResources::encode(Platform::Encoder& encoder) const
{
    // Identifier order: the same library always gives the same text.
    std::map<std::string, const TNResource*> sorted;
    for (const auto& [identifier, resource] : index_)
        sorted.emplace(identifier, resource.get());
    // The members of "resources" and "children" are unique by construction: they are appended directly,
    // as a keyed container looks every key up first (quadratic for ten thousand resources).
    using Members = Platform::JSON::object_t::Container;
    Platform::JSON resources = Platform::JSON::object();
    Platform::JSON children = Platform::JSON::object();
    // Going through the base container reaches its plain `emplace_back`, which does no lookup.
    // Uniqueness comes from the keys of `sorted`.
    auto& resourceMembers = static_cast<Members&>(*resources.get_ptr<Platform::JSON::object_t*>());
    auto& childMembers = static_cast<Members&>(*children.get_ptr<Platform::JSON::object_t*>());
    resourceMembers.reserve(sorted.size());
    for (const auto& [identifier, resource] : sorted) {
        Platform::JSON value;
        Platform::Encoder resourceEncoder(value);
        resource->encode(resourceEncoder);
        resourceMembers.emplace_back(identifier, std::move(value));
        // Only folders get a child list; an empty folder gets an empty array.
        if (resource->kind != SiteResourceKind::folder && resource->kind != SiteResourceKind::smartFolder)
            continue;
        Platform::JSON list = Platform::JSON::array();
        for (const auto& child : resource->children())
            list.push_back(child->identifier);
        childMembers.emplace_back(identifier, std::move(list));
    }
    Platform::JSON& json = encoder.json();
    // Replaces whatever the encoder's value held before.
    json = Platform::JSON::object();
    auto& members = static_cast<Members&>(*json.get_ptr<Platform::JSON::object_t*>());
    members.emplace_back("resources", std::move(resources));
    members.emplace_back("root", rootIdentifier_);
    members.emplace_back("children", std::move(children));
}

// Separators and brackets are placed by hand. A library with just an empty root R gives
// {"resources":{"R":…},"root":"R","children":{"R":[]}}.
std::string TNResources::encodedText() const
{
    // The same members in the same order as `encode`; each resource's tree is written and freed before the next.
    std::vector<const TNResource*> sorted;
    sorted.reserve(index_.size());
    for (const auto& [identifier, resource] : index_)
        sorted.push_back(resource.get());
    // Sorting by the resources' own identifiers matches the order in `encode`, because the index
    // is keyed by those same identifiers.
    std::sort(sorted.begin(), sorted.end(), [](const TNResource* a, const TNResource* b) { return a->identifier < b->identifier; });
    std::string text = "{\"resources\":{";
    bool first = true;
    for (const auto* resource : sorted) {
        if (!first)
            text += ',';
        first = false;
        Platform::appendJSONString(text, resource->identifier);
        text += ':';
        Platform::JSON value;
        Platform::Encoder resourceEncoder(value);
        resource->encode(resourceEncoder);
        Platform::appendJSON(text, value);
    }
    text += "},\"root\":";
    Platform::appendJSONString(text, rootIdentifier_);
    text += ",\"children\":{";
    // The child lists form a new object, so its first entry again takes no comma.
    first = true;
    for (const auto* resource : sorted) {
        // Skipped before the comma is written; otherwise each resource that is no folder would
        // leave a stray one.
        if (resource->kind != SiteResourceKind::folder && resource->kind != SiteResourceKind::smartFolder)
            continue;
        if (!first)
            text += ',';
        first = false;
        Platform::appendJSONString(text, resource->identifier);
        text += ":[";
        bool firstChild = true;
        for (const auto& child : resource->children()) {
            if (!firstChild)
                text += ',';
            firstChild = false;
            Platform::appendJSONString(text, child->identifier);
        }
        text += ']';
    }
    text += "}}";
    return text;
}

}
