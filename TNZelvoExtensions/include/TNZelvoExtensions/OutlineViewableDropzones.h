#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {

/// Which dropzones of an element the page outline lists.
struct OutlineViewableDropzones {
    /// Marks a dropzone identifier made inside a loop: name + "__index__" + indices joined by "__".
    static constexpr std::string_view indexSeparator = "__index__";

    struct PersistedDropzone {
        std::string id;
        bool hasChildren = false;
    };

    /// The persisted ids (in persisted order, repeats kept) that the latest render reported, or when it
    /// reported none, that the element declares. When none matches: the persisted loop dropzones
    /// (ids holding the index separator) that have children.
    static std::vector<std::string> identifiers(const std::set<std::string>& feedbackIds, const std::vector<std::string>& staticDropzoneIds,
        const std::vector<PersistedDropzone>& persisted);

    OutlineViewableDropzones() = delete;
};

}
