#pragma once

#include "QZOutlineView/ItemProtocol.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QZOutlineView {

class ItemNode;
class OutlineViewHandler;

/// What the outline knows of a drag over it, apart from the toolkit: it is also what items and the handler
/// receive as the dragging info.
class DropContext : public DraggingInfo {
public:
    std::vector<std::string> mimeTypes;
    /// Rows of the internal payload; absent when none could be read (no internal type registered, or a drag
    /// without rows).
    std::optional<std::vector<int>> rows;
    /// Whether the drag began in this outline view. Rows name this outline's nodes only then; otherwise they
    /// count as rows of another document and are never moved or duplicated.
    bool fromThisOutline = false;
    /// The nodes `rows` name, in the order read (only for a drag from this outline view).
    std::vector<std::shared_ptr<ItemNode>> draggedNodes;
    std::vector<std::shared_ptr<FilePromiseReceiver>> receivers;
    /// Dropped file URLs; only local files count.
    std::vector<Platform::URL> fileURLs;
    /// Whether the drag's source view and this outline show the same document (both none counts).
    bool sameDocument = true;
    bool sourceInAppWindow = false;
    bool destinationInAppWindow = false;
    /// The modifier that turns a move into a copy is held.
    bool copyModifier = false;

    std::vector<std::string> types() const override { return mimeTypes; }
};

/// Where a drop lands: on `item` (index -1) or into the gap before child `index` of `item`.
struct DropTarget {
    ItemNode* item = nullptr;
    int index = -1;
    friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

/// What accepting a drop changes in the outline besides the host's model.
class DropSink {
public:
    virtual ~DropSink() = default;
    virtual void beginUpdates() = 0;
    virtual void endUpdates() = 0;
    virtual void reloadItem(const ItemNode& node) = 0;
    virtual void applySelection(const std::vector<std::string>& identifiers) = 0;
    virtual void restoreExpandedItems() = 0;
};

/// Validation and acceptance of drops on the node tree. Every change goes through the host's items and the
/// handler, in a fixed order. GUI thread only.
class OutlineDrop {
public:
    OutlineDrop() = delete;

    /// Move within one document (copy with the modifier), copy across documents. Rows from another outline
    /// count as another document.
    static Qt::DropAction validationOperation(const DropContext& context);
    /// A window of the application's own class on either side makes it a move (copy with the modifier);
    /// otherwise as validationOperation.
    static Qt::DropAction acceptanceOperation(const DropContext& context);
    /// The operation a drop on `target` would do; may move `target` to the gap after the proposed item in
    /// its parent. Qt::IgnoreAction refuses the drop.
    static Qt::DropAction validate(const DropContext& context, DropTarget& target, OutlineViewHandler* handler);
    /// Performs the drop; false when nothing took it. The sink's update block is closed on every exit.
    static bool accept(const DropContext& context, DropTarget target, OutlineViewHandler* handler,
        const std::vector<std::string>& selectedIdentifiers, DropSink& sink);
};

}
