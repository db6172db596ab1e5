#pragma once

// The walk of ZelvoYHNode::allDescendants for the library's own passes, without a counted reference per node.

#include <vector>

namespace TNProjectConverter {

class ZelvoYHNode;

/// Appends the nodes allDescendants gives for `node`, in its order, each once.
void appendDescendants(const ZelvoYHNode& node, std::vector<ZelvoYHNode*>& out);

}
