#pragma once

// moc cannot read the engine headers (concepts); it needs nothing of them.
#ifndef Q_MOC_RUN
#include "TNZelvoInspector/DataSourceModel.h"
#endif

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QParallelAnimationGroup;

namespace TNZelvoInspector {

/// The inspector's list: full-width rows stacked at computed heights (a row's height at the viewport width plus
/// its paddings), widgets only for the rows near the viewport, reused by row kind. Updates between two lists
/// animate the rows that appear, disappear or move in one 150 ms group, then apply the change.
class InspectorRowList : public QScrollArea {
    Q_OBJECT

public:
    using RowFactory = std::function<QWidget*(QWidget* parent)>;
    using Configure = std::function<void(QWidget& row, const RowModel& model)>;
    using MenuProvider = std::function<std::unique_ptr<QMenu>(std::size_t index)>;

    static constexpr int animationMilliseconds = 150;
    /// Rows this far outside the viewport still get widgets.
    static constexpr int visibleMargin = 100;

    explicit InspectorRowList(QWidget* parent = nullptr);
    ~InspectorRowList() override;

    /// The factory of the rows of one kind ("GroupVC", "InputsVC", ...).
    void registerRow(const std::string& identifier, RowFactory factory);
    /// Binds a row widget to its model; also run for the temporary rows of an animation.
    Configure configure;
    /// The menu of the row at an index; nothing for most rows.
    MenuProvider menuFor;
    /// How a menu is shown; a modal exec at the pointer unless replaced.
    std::function<void(QMenu& menu, QPoint globalPosition)> showMenu;

    /// Shows the models at once; a running update ends.
    void reloadData(RowModels items);
    /// Moves to the models: in place when only models of the same shape change, otherwise animated (or in a
    /// zero-length group).
    void apply(RowModels items, bool animated);

    const RowModels& items() const { return model_.items; }
    bool isAnimating() const { return animation_ != nullptr; }
    /// The widget shown for the row at an index; null while it is not near the viewport.
    QWidget* rowWidget(std::size_t index) const;
    /// Every row widget the list has made so far.
    int createdRowCount() const { return createdRows_; }
    /// The row under a point of the content widget; none below the rows.
    std::optional<std::size_t> indexAt(QPoint contentPosition) const;
    /// A row's full height: content height at the width plus paddings (70 for a model that does not size itself).
    static double rowHeight(const RowModel& model, double width);
    /// Opens the menu of the row under a point of the content widget, when the provider answers one.
    bool openMenu(QPoint contentPosition, QPoint globalPosition);
    /// Asks every row's height again and places the rows (after a row's height changed).
    void invalidateLayout();
    /// Where the row at an index lies in the content widget; none outside the list.
    std::optional<QRect> rowFrame(std::size_t index) const;
    QWidget* contentWidget() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double listWidth() const;
    QRect visibleRect() const;
    QWidget* makeRow(const RowModel& model);
    void recycle(QWidget* row);
    /// Places the shown rows, makes widgets for those near the viewport and recycles the others.
    void layoutRows();
    void startAnimation(bool animated);
    void finish(std::uint64_t generation);

    QWidget* content_;
    std::map<std::string, RowFactory> factories_;
    std::map<std::string, std::vector<QPointer<QWidget>>> freeRows_;
    DataSourceModel<QPointer<QWidget>> model_;
    std::vector<QPointer<QWidget>> rowWidgets_;
    std::vector<double> heights_;
    double heightsWidth_ = -1;
    QParallelAnimationGroup* animation_ = nullptr;
    int createdRows_ = 0;
};

}
