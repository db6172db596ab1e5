/*
 * Converts dropzone metadata to and from keyed data and picks which persisted dropzones an outline
 * shows. The two parts are independent and keep no state.
 */
#include "TNZelvoExtensions/DropzoneMeta.h"
#include "TNZelvoExtensions/OutlineViewableDropzones.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

DropzoneMeta DropzoneMeta::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // The values are positional, so their order must follow the fields, and the keys must match
    // those in encode. The last two keys are optional.
    return DropzoneMeta {
        c.decode<std::string>("title"),
        c.decode<bool>("horizontal"),
        c.decode<bool>("showAddButton"),
        c.decodeIfPresent<std::string>("baseIdentifier"),
        c.decodeIfPresent<std::vector<std::int64_t>>("loopIndexPath"),
    };
}

void DropzoneMeta::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("horizontal", horizontal);
    c.encode("showAddButton", showAddButton);
    c.encodeIfPresent("baseIdentifier", baseIdentifier);
    c.encodeIfPresent("loopIndexPath", loopIndexPath);
}

std::vector<std::string> OutlineViewableDropzones::identifiers(const std::set<std::string>& feedbackIds,
    const std::vector<std::string>& staticDropzoneIds, const std::vector<PersistedDropzone>& persisted)
{
    // Static ids count only while there are no feedback ids; the two sets are never merged.
    std::set<std::string> shown = feedbackIds.empty() ? std::set<std::string>(staticDropzoneIds.begin(), staticDropzoneIds.end()) : feedbackIds;
    std::vector<std::string> result;
    // Walking the persisted list keeps its order and leaves out ids that are not persisted.
    for (const auto& dropzone : persisted)
        if (shown.contains(dropzone.id))
            result.push_back(dropzone.id);
    if (!result.empty())
        return result;
    // Fallback when nothing matched: persisted dropzones that have children and whose id contains
    // the index separator.
    for (const auto& dropzone : persisted)
        if (dropzone.hasChildren && dropzone.id.find(indexSeparator) != std::string::npos)
            result.push_back(dropzone.id);
    return result;
}

}
