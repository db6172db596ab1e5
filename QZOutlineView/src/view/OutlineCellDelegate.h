#pragma once

#include "OutlineCells.h"

#include <QStyledItemDelegate>
#include <QTimer>

#include <memory>
#include <string>
#include <unordered_map>

namespace QZOutlineView {

class OutlineView;
class OutlineViewHandler;

/// Paints the outline's rows: group rows as headers, the others as item cells, each from the row's cell,
/// which is made on the row's first paint and released with its node. Opens the title editor of ordinary
/// rows, writes each keystroke into the item and tells the handler. GUI thread only.
class OutlineCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OutlineCellDelegate(OutlineView& view);
    ~OutlineCellDelegate() override;

    /// Titles of ordinary rows show icon snippets as glyphs; read when a cell is made.
    bool enableFontAwesome = false;
    /// Told of every title edit; held weakly.
    std::weak_ptr<OutlineViewHandler> handler;
    int rowHeight = 26;
    /// The spinner's step, in milliseconds; read when its timer starts.
    int spinnerInterval = 80;

    /// The row's cell, made (and filled from the item) when there is none yet; null for an index of
    /// another model or a gone node.
    OutlineCell* cellFor(const QModelIndex& index) const;
    /// The row's cell when it has been made.
    OutlineCell* existingCell(const TreeNode& node) const;
    /// Drops every cell; rows make theirs again when next painted.
    void reload();
    /// The pointer now rests over `index` (invalid: over no row).
    void hover(const QModelIndex& index);
    /// Soon drops the cells of released nodes, ending their subscriptions.
    void scheduleSweep();
    /// Whether the spinner's timer runs.
    bool isSpinning() const { return spinner_.isActive(); }

    /// The title laid out in `width`, its middle elided when it does not fit; formats follow the cut.
    static QString elidedTitle(const QString& text, QList<QTextLayout::FormatRange>& formats, const QFont& font, qreal width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void cellChanged(OutlineCell& cell);
    void installOptionsView(OutlineCell& cell);
    void sweep();
    void spin();
    void writeTitle(const QModelIndex& index, const QString& title) const;
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, OutlineCell& cell) const;
    void paintItem(QPainter* painter, const QStyleOptionViewItem& option, OutlineViewCellView& cell) const;

    OutlineView& view_;
    mutable std::unordered_map<const TreeNode*, std::shared_ptr<OutlineCell>> cells_;
    QPointer<OutlineCell> hovered_;
    mutable QTimer spinner_;
    int spinPhase_ = 0;
    bool sweepQueued_ = false;
};

}
