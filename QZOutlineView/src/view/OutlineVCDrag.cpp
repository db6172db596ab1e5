/*
 * The drag and drop half of the controller: it writes dragged rows into an OutlineMimeData and
 * reads any incoming drag into a DropContext. installDragAndDrop hooks this into the view. While a
 * drag hovers, acceptsDrag filters it by the registered types, dropContext gathers what it offers,
 * and OutlineDrop::validate settles action and target. A drop builds the context afresh and hands
 * it to OutlineDrop::accept, which works through a small sink. Without a registered internal drag
 * type no drag starts here.
 */
#include "QZOutlineView/OutlineVC.h"

#include "QZOutlineView/ItemNode.h"
#include "QZOutlineView/OutlineItemModel.h"
#include "QZOutlineView/OutlineMimeData.h"
#include "QZOutlineView/OutlineView.h"
#include "QZOutlineView/OutlineViewHandler.h"

#include "Platform/PropertyList.h"

#include <QDropEvent>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace QZOutlineView {

namespace {

QByteArray bytesOf(const Platform::Data& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

/// A value written for a custom type: text as UTF-8 under the string type (anything else as ""), a
/// property list in its XML form under every other type.
std::optional<QByteArray> encoded(const std::string& type, const Platform::PropertyList& value)
{
    if (type == OutlineMimeData::stringType) {
        const std::string* text = value.get<std::string>();
        return text ? QByteArray::fromStdString(*text) : QByteArray();
    }
    try {
        return bytesOf(Platform::PropertyList::writeXML(value));
    } catch (const Platform::PropertyListError&) {
        return std::nullopt; // a value XML cannot hold writes nothing
    }
}

/// The document the host attached to the window of `widget`, by the attachment's identity; null for none.
const QObject* documentOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return widget->window()->findChild<QObject*>(QStringLiteral("TNZelvoExtensionsUI.document"), Qt::FindDirectChildrenOnly);
}

/// A promise of this library's own drag: the row's item writes the file where the receiver asks.
class OwnPromiseReceiver final : public FilePromiseReceiver {
public:
    OwnPromiseReceiver(const OutlineMimeData& data, std::size_t row)
        : data_(&data)
        , row_(row)
    {
    }
    std::vector<std::string> fileTypes() const override
    {
        return data_ ? std::vector<std::string> { data_->rows.at(row_).promisedType } : std::vector<std::string> {};
    }
    Platform::URL receivePromisedFile(const Platform::URL& folder) override
    {
        if (!data_)
            throw std::runtime_error("the drag that promised the file has ended");
        return data_->writePromise(row_, folder);
    }

private:
    // Becomes null by itself when the mime data is destroyed, which is how a receiver kept past
    // the end of the drag notices it.
    QPointer<const OutlineMimeData> data_;
    std::size_t row_;
};

bool hasPromises(const OutlineMimeData* data)
{
    return data && std::any_of(data->rows.begin(), data->rows.end(), [](const auto& row) { return !row.promisedType.empty(); });
}

// Compares the exact class name of the top-level window, with "A::B" read as "A.B"; a subclass
// with its own meta-object does not match.
bool isAppWindow(const QWidget* widget)
{
    if (!widget)
        return false;
    QString name = QString::fromLatin1(widget->window()->metaObject()->className()).replace(QStringLiteral("::"), QStringLiteral("."));
    return name == QStringLiteral("Tavrin.AppWindow");
}

}

// The type is also added to the accepted ones, so rows can be dropped back on this outline. A
// second call replaces the type that is written, while the earlier one is still accepted.
void OutlineVC::registerForInternalDragType(const std::string& type)
{
    internalDragType_ = type;
    draggedTypes_.push_back(type);
}

void OutlineVC::registerForDraggedTypes(const std::vector<std::string>& types)
{
    draggedTypes_.insert(draggedTypes_.end(), types.begin(), types.end());
}

void OutlineVC::registerForDraggedFiles()
{
    acceptsFiles_ = true;
}

void OutlineVC::registerForDraggedURLs()
{
    acceptsURLs_ = true;
}

// Builds the data for a drag, or returns null when there is nothing to drag. Rows without an item
// and items that refuse dragging are left out. The caller takes ownership of the result.
QMimeData* OutlineVC::pasteboardWriter(const QModelIndexList& rows) const
{
    if (!internalDragType_)
        return nullptr;
    auto data = std::make_unique<OutlineMimeData>();
    data->source = outline_;
    data->internalType = *internalDragType_;
    auto handler = handler_.lock();
    for (const QModelIndex& index : rows) {
        ItemNode* node = model_->nodeFor(index);
        auto item = node ? node->item() : nullptr;
        if (!item || !item->outlineViewItemAllowsDrag())
            continue;
        OutlineMimeData::Row row;
        // The row's place among the shown rows.
        for (QModelIndex above = outline_->indexAbove(index); above.isValid(); above = outline_->indexAbove(above))
            ++row.row;
        ++row.row;
        // Held weakly by the row, so a node removed during the drag is simply not found at the
        // drop.
        row.node = node->shared_from_this();
        auto promisedType = item->outlineViewItemFilePromiseType();
        // All three must hold, including the cast: writePromise makes the same cast later and
        // throws when it fails.
        if (promisedType && item->outlineViewItemCreatesFilePromise() && dynamic_cast<FilePromiseProviderDelegate*>(item.get()))
            row.promisedType = promisedType->identifier();
        for (const auto& type : item->outlineViewItemCustomDragTypes()) {
            if (handler && row.promisedType.empty()) { // a promise's types are the item's own
                Platform::PropertyList::Dictionary written;
                // The handler's values go in ahead of the item's own. Reading takes the first
                // match, so for the same type the handler's value wins within a row.
                handler->updatePasteboardItem(item, written, type);
                for (const auto& [writtenType, value] : written)
                    if (auto bytes = encoded(writtenType, value))
                        row.values.emplace_back(writtenType, *bytes);
            }
            if (auto value = item->outlineViewItemPasteboardPropertyList(type))
                if (auto bytes = encoded(type, *value))
                    row.values.emplace_back(type, *bytes);
        }
        // This value also marks the row as internal: dropContext ignores rows of our own drags
        // that lack it.
        if (item->outlineViewItemAllowsInternalDrag())
            row.values.emplace_back(*internalDragType_, OutlineMimeData::payload(row.row));
        data->rows.push_back(std::move(row));
    }
    if (data->rows.empty())
        return nullptr;
    return data.release();
}

// Describes a drag for OutlineDrop without writing promised files. It runs for validation and
// again for the drop, so it must stay free of side effects.
DropContext OutlineVC::dropContext(const QMimeData& data, const QObject* source, Qt::KeyboardModifiers modifiers) const
{
    DropContext context;
    for (const QString& format : data.formats())
        context.mimeTypes.push_back(format.toStdString());
    // Null unless the data is this library's own object; anything else can be read only through
    // its bytes.
    auto* ours = qobject_cast<const OutlineMimeData*>(&data);
    if (internalDragType_ && data.hasFormat(QString::fromStdString(*internalDragType_))) {
        std::vector<int> rows;
        if (ours) {
            // Another outline's drag still gives its row numbers, but no nodes.
            context.fromThisOutline = ours->source == outline_;
            // If three rows are dragged and the second does not allow internal drags, only the
            // first and third are listed.
            for (const auto& row : ours->rows) {
                bool internal = std::any_of(row.values.begin(), row.values.end(), [&](const auto& value) { return value.first == *internalDragType_; });
                if (!internal)
                    continue;
                rows.push_back(row.row);
                if (context.fromThisOutline)
                    if (auto node = row.node.lock())
                        context.draggedNodes.push_back(std::move(node));
            }
        } else if (auto row = OutlineMimeData::rowOfPayload(data.data(QString::fromStdString(*internalDragType_)))) {
            rows.push_back(*row); // another process: its first row only, never one of ours
        }
        context.rows = std::move(rows);
    }
    if (acceptsFiles_ && ours)
        for (std::size_t i = 0; i < ours->rows.size(); ++i)
            if (!ours->rows[i].promisedType.empty())
                context.receivers.push_back(std::make_shared<OwnPromiseReceiver>(*ours, i));
    // Our own promises are no URLs yet: reading them would write the files.
    if (acceptsURLs_ && !hasPromises(ours) && data.hasUrls()) {
        // Only local files count: a web address never reaches the host as a file.
        for (const QUrl& url : data.urls())
            if (url.isLocalFile())
                context.fileURLs.push_back(Platform::URL::fileURL(url.toLocalFile().toStdString()));
    }
    auto* sourceWidget = qobject_cast<const QWidget*>(source);
    // Compared by address, so two windows without a document count as the same one, both being
    // null.
    context.sameDocument = documentOf(sourceWidget) == documentOf(this);
    context.sourceInAppWindow = isAppWindow(sourceWidget);
    context.destinationInAppWindow = isAppWindow(this);
    context.copyModifier = modifiers & Qt::ControlModifier;
    return context;
}

namespace {

// Made on the stack for a single drop; the references hold for that call only. Its selection does
// not open collapsed parents, as it passes reveal as false.
class ControllerDropSink final : public DropSink {
public:
    ControllerDropSink(OutlineVC& controller, OutlineItemModel& model) : controller_(controller), model_(model) { }
    void beginUpdates() override { }
    void endUpdates() override { }
    void reloadItem(const ItemNode& node) override
    {
        QModelIndex index = model_.indexFor(node.treeNode());
        if (index.isValid())
            emit model_.dataChanged(index, index);
    }
    void applySelection(const std::vector<std::string>& identifiers) override { controller_.applySelection(identifiers, false); }
    void restoreExpandedItems() override { controller_.restoreExpandedItems(); }

private:
    OutlineVC& controller_;
    OutlineItemModel& model_;
};

}

// Must agree with dropContext. A drag with promises also announces a URL list, so hasUrls alone
// would let it in as URLs; it counts as files instead and needs acceptsFiles_.
bool OutlineVC::acceptsDrag(const QMimeData& data) const
{
    for (const auto& type : draggedTypes_)
        if (data.hasFormat(QString::fromStdString(type)))
            return true;
    auto* ours = qobject_cast<const OutlineMimeData*>(&data);
    if (acceptsFiles_ && hasPromises(ours))
        return true;
    return acceptsURLs_ && !hasPromises(ours) && data.hasUrls();
}

// The callbacks capture this controller, so its destructor resets them.
void OutlineVC::installDragAndDrop()
{
    outline_->dragData = [this](const QModelIndexList& rows) { return pasteboardWriter(rows); };
    // The item and index are passed both ways: the view proposes a place and may get another one
    // back.
    outline_->validateDrop = [this](QDropEvent& event, QModelIndex& item, int& index) {
        if (!acceptsDrag(*event.mimeData()))
            return Qt::IgnoreAction;
        DropContext context = dropContext(*event.mimeData(), event.source(), event.modifiers());
        DropTarget target { model_->nodeFor(item), index };
        Qt::DropAction operation = OutlineDrop::validate(context, target, handler_.lock().get());
        // The place is written back only when the target has an item; otherwise the view's
        // proposal stands.
        if (target.item) {
            item = model_->indexFor(target.item->treeNode());
            index = target.index;
        }
        return operation;
    };
    outline_->acceptDrop = [this](QDropEvent& event, const QModelIndex& item, int index) {
        DropContext context = dropContext(*event.mimeData(), event.source(), event.modifiers());
        // Taken before accept changes the tree, since identifiers can be looked up again in
        // whatever nodes exist afterwards.
        std::vector<std::string> selected;
        for (const auto& chosen : currentlySelectedItems())
            selected.push_back(chosen->outlineViewItemIdentifier());
        ControllerDropSink sink(*this, *model_);
        // The locked handler is a temporary that lives to the end of this statement, so the raw
        // pointer stays valid for the whole call.
        bool taken = OutlineDrop::accept(context, { model_->nodeFor(item), index }, handler_.lock().get(), selected, sink);
        // Reports the action really taken, which the drag's source sees as the result.
        if (taken)
            event.setDropAction(OutlineDrop::acceptanceOperation(context));
        return taken;
    };
}

}
