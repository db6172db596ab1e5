#pragma once

#include <nlohmann/json_fwd.hpp>

namespace TNSlate {

/// A rich-text document is a JSON array of nodes; a node is a JSON object.
using SlateDocument = nlohmann::json;

class HTMLNode;
class HTMLToMarkdown;
class HTMLToSlate;
class MarkdownDetector;
class MarkdownToSlate;
class AttributedStringToSlate;
class MemberText;
class SlateHTML;
class TNSlateOperation;
class SlateOperationResult;
struct TNSlateResult;

}
