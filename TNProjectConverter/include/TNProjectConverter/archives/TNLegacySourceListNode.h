#pragma once

// A node of the older application's archived source list (its resource database): made only by unarchiving,
// under the archived name "TNSourceListNode" in the reader's class table.

#include "Platform/KeyedUnarchiver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNProjectConverter {

class TNLegacySourceListNode : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "TNSourceListNode";

    /// Set as the unarchiver's context (a pointer to it) by a reader that wants to know when a node's
    /// "Children" were refused (a cycle, a class outside the admitted ones): the first refusal's message.
    /// Without it a refused list is simply empty.
    struct RefusedChildren {
        std::optional<std::string> firstError;
    };

    /// The archived site folder, site resource or other object the node stands for.
    const std::optional<Platform::AnyValue>& representedObject() const { return representedObject_; }
    /// The node's parent, held weakly (the parent holds its children).
    std::shared_ptr<Platform::KeyedCodable> parent() const { return parent_.lock(); }
    /// Empty when "Children" is missing, refused, or holds anything but nodes.
    const std::vector<std::shared_ptr<TNLegacySourceListNode>>& children() const { return children_; }

    void decode(Platform::KeyedDecoder&) override;
    /// Writes nothing.
    void encode(Platform::KeyedEncoder&) const override { }
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }

private:
    std::optional<Platform::AnyValue> representedObject_;
    std::weak_ptr<Platform::KeyedCodable> parent_;
    std::vector<std::shared_ptr<TNLegacySourceListNode>> children_;
};

}
