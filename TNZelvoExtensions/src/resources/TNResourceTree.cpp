// Changing, walking and sorting the resource tree.
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/CanonicalText.h>
#include <Platform/Diagnostics.h>
#include <Platform/TextCase.h>

#include <algorithm>
#include <unordered_set>

namespace TNZelvoExtensions {

namespace {

// Decides which children the collectors below descend into; smart folders count as well as plain
// ones.
bool isFolderLike(const TNResource& resource)
{
    return resource.kind == SiteResourceKind::folder || resource.kind == SiteResourceKind::smartFolder;
}

// A negative index or one past the end becomes `count`, which means "at the end": with 3 children,
// -1 and 7 both give 3. Both inserts rely on this to keep their iterator arithmetic within the
// list.
std::size_t clampedIndex(std::int64_t index, std::size_t count)
{
    if (index < 0 || static_cast<std::uint64_t>(index) > count)
        return count;
    return static_cast<std::size_t>(index);
}

}

// The answer depends on the parent's kind, not on this resource's own; a resource without a parent
// may be reordered.
bool TNResource::allowsReordering() const
{
    auto parent = this->parent();
    return !parent || parent->kind != SiteResourceKind::smartFolder;
}

// Sorts a copy and hands it over in one `setChildren` call. The sort is stable, so children with
// equal time stamps keep their present order.
void TNResource::sortOldestFirst()
{
    auto sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ResourcePtr& a, const ResourcePtr& b) { return a->timeStamp < b->timeStamp; });
    setChildren(std::move(sorted));
}

void TNResource::sortNewestFirst()
{
    auto sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ResourcePtr& a, const ResourcePtr& b) { return a->timeStamp > b->timeStamp; });
    setChildren(std::move(sorted));
}

// The keys are worked out once per child, before sorting, so that lowercasing and normalizing are
// not repeated for every comparison. Equal keys, such as "Notes" and "notes", keep their present
// order.
void TNResource::sortAlphabetically(SortDirection direction)
{
    std::vector<std::pair<std::string, ResourcePtr>> keyed;
    keyed.reserve(children_.size());
    for (const auto& child : children_)
        keyed.emplace_back(Platform::nfcNormalized(Platform::lowercased(child->name())), child);
    // Descending swaps the operands instead of negating the result: a negated `<` would call equal
    // keys smaller than each other, which `std::stable_sort` does not allow.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        // NFC texts compare in code-point order byte by byte in UTF-8.
        return direction == SortDirection::ascending ? a.first < b.first : b.first < a.first;
    });
    Children sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, child] : keyed)
        sorted.push_back(std::move(child));
    setChildren(std::move(sorted));
}

// Refuses this resource itself and each of its ancestors, since attaching one of them here would
// close a loop that the recursive walks never leave. A null is not refused, yet the callers
// dereference it next, so they must be given a real resource.
bool TNResource::refusesAttaching(const ResourcePtr& resource) const
{
    if (!resource || !isDescendedFrom(resource))
        return false;
    Platform::printLine("Refused to attach resource " + resource->identifier + " below itself (" + identifier + ")");
    return true;
}

// Announces the resources together with everything below them, because the library indexes exactly
// the entries it is sent. Call it once the child list and the publishers are set; without
// publishers it stays silent.
void TNResource::attached(const Children& resources)
{
    if (!publishers_)
        return;
    // A separate list, as the loop reads `resources` while the descendants are added to this one.
    Children added = resources;
    for (const auto& resource : resources)
        resource->collectDescendants(added);
    publishers_->resourcesAdded->send(added);
    publishers_->resourceChanged->send(self());
}

void TNResource::append(const ResourcePtr& resource)
{
    if (refusesAttaching(resource))
        return;
    // Leaving the old folder comes first: its removal message marks the file name as removed, and
    // the added message sent at the end takes that mark away again.
    if (auto old = resource->parent())
        old->remove(resource);
    resource->setParent(self());
    // Copied only after the removal above, since the old parent may be this very folder; the
    // resource then simply moves to the end.
    auto children = children_;
    children.push_back(resource);
    setChildren(std::move(children));
    resource->setPublishers(publishers_);
    attached({ resource });
}

// With children A, B, C, inserting A at 2 first leaves B, C and then gives B, C, A.
void TNResource::insert(const ResourcePtr& resource, std::int64_t index)
{
    if (refusesAttaching(resource))
        return;
    // Detached first, so the resource is in one folder only; the index counts in the list after that.
    if (auto old = resource->parent())
        old->remove(resource);
    resource->setParent(self());
    auto children = children_;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(clampedIndex(index, children.size())), resource);
    setChildren(std::move(children));
    resource->setPublishers(publishers_);
    attached({ resource });
}

// Inserts the items as one block in their given order, with a single added message for all of
// them. Repeated items are taken once, at their first place, and items that would contain this
// folder are left out.
void TNResource::insert(const Children& items, std::int64_t index)
{
    Children accepted;
    for (const auto& item : items) {
        if (refusesAttaching(item) || std::find(accepted.begin(), accepted.end(), item) != accepted.end())
            continue;
        accepted.push_back(item);
    }
    // Runs over `accepted`, which stays intact even when `items` is the live child list of a
    // folder that these removals change.
    for (const auto& item : accepted) {
        if (auto old = item->parent())
            old->remove(item);
        item->setParent(self());
    }
    auto children = children_;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(clampedIndex(index, children.size())), accepted.begin(), accepted.end());
    setChildren(std::move(children));
    for (const auto& item : accepted)
        item->setPublishers(publishers_);
    attached(accepted);
}

// The new index is this resource's position plus one: appending X from another folder to A in A, B
// asks for index 1 and gives A, X, B. Without a parent nothing happens.
void TNResource::appendSibling(const ResourcePtr& resource)
{
    auto parent = this->parent();
    if (!parent)
        return;
    const auto& siblings = parent->children_;
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const ResourcePtr& sibling) { return sibling.get() == this; });
    if (found == siblings.end())
        return;
    parent->insert(resource, found - siblings.begin() + 1);
}

void TNResource::appendSiblings(const Children& resources)
{
    auto parent = this->parent();
    if (!parent)
        return;
    const auto& siblings = parent->children_;
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const ResourcePtr& sibling) { return sibling.get() == this; });
    if (found == siblings.end())
        return;
    parent->insert(resources, found - siblings.begin() + 1);
}

void TNResource::removeFromParent()
{
    if (auto parent = this->parent())
        parent->remove(self());
}

// Takes out a direct child only; the resource keeps its own children, so they can still be
// collected for the message below.
void TNResource::remove(const ResourcePtr& resource)
{
    auto found = std::find(children_.begin(), children_.end(), resource);
    // Announcing a resource that was never here would have the library forget it and delete its content.
    if (found == children_.end())
        return;
    auto children = children_;
    // `found` belongs to `children_`, not to the copy, so it is carried over as an offset.
    children.erase(children.begin() + (found - children_.begin()));
    setChildren(std::move(children));
    if (!publishers_)
        return;
    Children removed { resource };
    resource->collectDescendants(removed);
    publishers_->resourcesRemoved->send(removed);
    publishers_->resourceChanged->send(self());
}

TNResource::Children TNResource::resourceHierarchy() const
{
    Children hierarchy = allParents();
    hierarchy.push_back(self());
    return hierarchy;
}

// Climbs from the nearest parent upwards and then reverses, so the root comes first; this resource
// itself is not included.
TNResource::Children TNResource::allParents() const
{
    Children parents;
    for (auto parent = this->parent(); parent; parent = parent->parent())
        parents.push_back(parent);
    std::reverse(parents.begin(), parents.end());
    return parents;
}

std::vector<std::string> TNResource::allParentIds() const
{
    std::vector<std::string> identifiers;
    for (const auto& parent : allParents())
        identifiers.push_back(parent->identifier);
    return identifiers;
}

// True when this resource's parent identifiers and the given ones together hold no repeat. With
// parents R and A, the list B gives true, while A, or B twice, gives false.
bool TNResource::parentIdsExistWithin(const std::vector<std::string>& identifiers) const
{
    auto all = allParentIds();
    all.insert(all.end(), identifiers.begin(), identifiers.end());
    std::unordered_set<std::string> seen;
    for (const auto& identifier : all)
        if (!seen.insert(identifier).second)
            return false;
    return true;
}

// The climb starts at this resource, so it counts as descended from itself; `refusesAttaching` and
// the decoding of the library depend on that. A null resource gives false.
bool TNResource::isDescendedFrom(const ResourcePtr& resource) const
{
    for (const TNResource* node = this; node;) {
        if (node == resource.get())
            return true;
        auto parent = node->parent_.lock();
        node = parent.get();
    }
    return false;
}

// Looks at direct children only and compares the name exactly, case included; the first match
// wins.
TNResource::ResourcePtr TNResource::childFolderNamed(std::string_view name) const
{
    for (const auto& child : children_)
        if (isFolderLike(*child) && child->name() == name)
            return child;
    return nullptr;
}

// With folders, the search covers everything below this resource but not the resource itself.
// Without them it follows `allResources`. The first match in walking order wins, and null means
// none.
TNResource::ResourcePtr TNResource::resource(std::string_view identifier, IncludeFolders includeFolders) const
{
    for (const auto& candidate : includeFolders == IncludeFolders::yes ? allDescendants() : allResources())
        if (candidate->identifier == identifier)
            return candidate;
    return nullptr;
}

// Each folder comes right before its own content: a folder F holding a and b, followed by c, gives
// F, a, b, c. It appends without clearing `into`, as the messages put the moved resource there
// first.
void TNResource::collectDescendants(Children& into) const
{
    for (const auto& child : children_) {
        into.push_back(child);
        if (isFolderLike(*child))
            child->collectDescendants(into);
    }
}

void TNResource::collectChildFolders(Children& into) const
{
    for (const auto& child : children_)
        if (isFolderLike(*child)) {
            into.push_back(child);
            child->collectChildFolders(into);
        }
}

// Direct non-folder children come before the content of any subfolder: a folder F holding a,
// followed by b, gives b, a.
void TNResource::collectResources(Children& into) const
{
    for (const auto& child : children_)
        if (!isFolderLike(*child))
            into.push_back(child);
    // Applies only when the walk starts at such a resource, because the recursion enters folders
    // alone; it is therefore never listed twice.
    if (kind == SiteResourceKind::internalResource)
        into.push_back(self());
    for (const auto& child : children_)
        if (isFolderLike(*child))
            child->collectResources(into);
}

TNResource::Children TNResource::allChildFolders() const
{
    Children folders;
    collectChildFolders(folders);
    return folders;
}

TNResource::Children TNResource::allResources() const
{
    Children resources;
    collectResources(resources);
    return resources;
}

TNResource::Children TNResource::allDescendants() const
{
    Children descendants;
    collectDescendants(descendants);
    return descendants;
}

// If two descendants share an identifier, the later one in walking order takes the entry.
std::map<std::string, TNResource::ResourcePtr> TNResource::allDescendantsIndex() const
{
    std::map<std::string, ResourcePtr> index;
    for (const auto& resource : allDescendants())
        index[resource->identifier] = resource;
    return index;
}

// Only a plain folder accepts a merge. A plain folder whose name is already taken is dissolved
// into the existing one, level by level, and is not attached itself; `index` has no effect on
// plain folders.
void TNResource::mergeResource(const ResourcePtr& resource, std::int64_t index)
{
    if (kind != SiteResourceKind::folder)
        return;
    if (resource->kind == SiteResourceKind::folder) {
        if (auto existing = folderNamed(resource->name())) {
            // A copy: merging moves the children out of `resource`.
            for (const auto& child : Children(resource->children_))
                existing->mergeResource(child, 0);
            return;
        }
        append(resource);
        return;
    }
    if (index == notFound)
        append(resource);
    else
        insert(resource, index);
}

// Pairs each resource here with one of equal checksum under `other`. When several there share a
// checksum, the last one walked is used, and several resources here may point to the same one.
std::map<TNResource::ResourcePtr, TNResource::ResourcePtr> TNResource::duplicateResources(const ResourcePtr& other)
{
    std::map<Platform::Data, ResourcePtr> byChecksum;
    for (const auto& resource : other->allResources())
        if (auto checksum = resource->checksum())
            byChecksum[*checksum] = resource;
    std::map<ResourcePtr, ResourcePtr> pairs;
    for (const auto& resource : allResources()) {
        // Resources without content have no checksum: they duplicate nothing.
        auto checksum = resource->checksum();
        if (!checksum)
            continue;
        if (auto found = byChecksum.find(*checksum); found != byChecksum.end())
            pairs[resource] = found->second;
    }
    return pairs;
}

}
