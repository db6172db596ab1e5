#pragma once

#include "TNSlate/Forward.h"

#include <string>
#include <string_view>

// The one set of reading rules for rich-text nodes: every reader and writer of documents applies them.
namespace TNSlate {

/// A string member read by the document rules: a JSON string as it stands, a JSON number as its decimal
/// text, anything else absent. Borrows the string from the node; owns the text of a number.
class MemberText {
public:
    MemberText() = default;
    explicit MemberText(const nlohmann::json* value);

    bool present() const { return present_; }
    /// An absent member counts as empty.
    bool empty() const { return view().empty(); }
    std::string_view view() const { return ownsText_ ? std::string_view(owned_) : borrowed_; }
    bool operator==(std::string_view other) const { return present_ && view() == other; }

private:
    std::string_view borrowed_;
    std::string owned_;
    bool present_ = false;
    bool ownsText_ = false;
};

namespace SlateNode {

/// A node whose "text" member is a JSON string is a leaf; every other node is a block.
bool isLeaf(const nlohmann::json& node);

/// The member `key` of an object node, or nullptr.
const nlohmann::json* member(const nlohmann::json& node, std::string_view key);

/// A flag is on when it is JSON true or a number other than zero; missing, or any other value, is off.
bool flag(const nlohmann::json* value);

/// An object member counts only when it is a JSON object.
const nlohmann::json* object(const nlohmann::json* value);

/// The "children" array of a block, or nullptr; entries that are not objects are to be skipped by readers.
const nlohmann::json* children(const nlohmann::json& node);

/// The block type ("type" read as a string member; absent reads as the empty string).
MemberText type(const nlohmann::json& node);

/// Decimal text of a JSON number: integers without a fraction, other values in their shortest form.
std::string numberText(const nlohmann::json& number);

}

}
