/*
 * Shows a scrolling list of inspector rows, keeping widgets just for rows near the viewport and
 * reusing them by identifier. The data source model holds the items and decides whether an update
 * is ignored, applied in place or animated. At rest, layoutRows is the one place that makes,
 * places and recycles rows. During an animated update the animation moves the widgets instead,
 * until finish matches them to the new items and hands control back. The vector rowWidgets_ runs
 * parallel to the items and holds null for rows without a widget.
 */
#include "TNZelvoInspector/view/InspectorRowList.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <cassert>

namespace TNZelvoInspector {

namespace {

QRect toQRect(const Platform::Rect& rect)
{
    return QRect(int(rect.origin.x), int(rect.origin.y), int(rect.size.width), int(rect.size.height));
}

const char* const identifierProperty = "zelvoRowIdentifier";

}

InspectorRowList::InspectorRowList(QWidget* parent)
    : QScrollArea(parent)
    , content_(new QWidget)
{
    setWidget(content_);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Catches menu clicks on the empty area around rows; makeRow installs the same filter on each
    // row.
    content_->installEventFilter(this);
    showMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };
}

InspectorRowList::~InspectorRowList() = default;

void InspectorRowList::registerRow(const std::string& identifier, RowFactory factory)
{
    // Registering an identifier again replaces the factory for rows made later; pooled rows from
    // the earlier one are still reused.
    factories_.insert_or_assign(identifier, std::move(factory));
}

double InspectorRowList::rowHeight(const RowModel& model, double width)
{
    return model->height(width) + model->topPadding + model->bottomPadding;
}

double InspectorRowList::listWidth() const
{
    return viewport()->width();
}

QRect InspectorRowList::visibleRect() const
{
    const int top = verticalScrollBar()->value();
    // Extends the viewport by the margin above and below, so rows exist shortly before they scroll
    // in. With a scroll value of 100, a viewport 400 high and a margin of 50, it covers 50 to 550.
    return QRect(0, top - visibleMargin, viewport()->width(), viewport()->height() + 2 * visibleMargin);
}

QWidget* InspectorRowList::rowWidget(std::size_t index) const
{
    return index < rowWidgets_.size() ? rowWidgets_[index].data() : nullptr;
}

// Takes a pooled row if one is left, otherwise calls the factory. Null means no usable factory;
// layoutRows then leaves a gap of that row's height and tries again on its next pass.
QWidget* InspectorRowList::makeRow(const RowModel& model)
{
    const std::string identifier = model->itemIdentifier();
    QWidget* row = nullptr;
    auto& free = freeRows_[identifier];
    // Pooled pointers turn null when their widget is destroyed elsewhere, so dead entries are
    // dropped until a live one turns up.
    while (!row && !free.empty()) {
        row = free.back().data();
        free.pop_back();
    }
    if (!row) {
        auto factory = factories_.find(identifier);
        if (factory == factories_.end() || !factory->second)
            return nullptr;
        row = factory->second(content_);
        if (!row)
            return nullptr;
        // The factory may ignore the parent it is given, while eventFilter recognises rows by
        // content_ being their direct parent.
        row->setParent(content_);
        // Remembers which pool the row belongs to; recycle reads it back.
        row->setProperty(identifierProperty, QString::fromStdString(identifier));
        row->installEventFilter(this);
        ++createdRows_;
    }
    // Runs for reused rows as well, since they still carry the settings of the model they showed
    // last.
    if (configure)
        configure(*row, model);
    row->show();
    return row;
}

void InspectorRowList::recycle(QWidget* row)
{
    if (!row)
        return;
    row->hide();
    // Removes the fade effect left from an animation, which could otherwise keep the reused row
    // transparent.
    row->setGraphicsEffect(nullptr);
    freeRows_[row->property(identifierProperty).toString().toStdString()].push_back(row);
}

void InspectorRowList::reloadData(RowModels items)
{
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
    for (auto& state : model_.itemStates) {
        if (state.temporaryItem)
            delete state.temporaryItem.data();
    }
    for (auto& row : rowWidgets_)
        recycle(row);
    model_.reload(std::move(items), listWidth());
    rowWidgets_.assign(model_.items.size(), nullptr);
    // No real width equals -1, so layoutRows must ask for the heights again. The cache compares
    // just width and row count, and new items could match both.
    heightsWidth_ = -1;
    layoutRows();
}

// Brings content size and row widgets in line with the items, the width and the scroll position.
// Safe to repeat: rows that already have a widget are only moved.
void InspectorRowList::layoutRows()
{
    const double width = listWidth();
    if (heightsWidth_ != width || heights_.size() != model_.items.size()) {
        // Heights are asked once per width.
        heights_.clear();
        for (const auto& item : model_.items)
            heights_.push_back(rowHeight(item, width));
        heightsWidth_ = width;
    }
    double total = 0;
    for (double height : heights_)
        total += height;
    content_->resize(int(width), int(total));
    // While an update runs, the animation owns the row geometry; finish calls this method again
    // once it is over.
    if (animation_)
        return;

    // Read after the content was resized, because a resize can move the scroll bar.
    const QRect visible = visibleRect();
    double y = 0;
    for (std::size_t i = 0; i < model_.items.size(); ++i) {
        // The running y stays fractional and is truncated per row, so rounding does not add up.
        // Heights of 20.5 put the first three rows at 0, 20 and 41.
        QRect frame(0, int(y), int(width), int(heights_[i]));
        y += heights_[i];
        if (frame.intersects(visible)) {
            if (!rowWidgets_[i])
                rowWidgets_[i] = makeRow(model_.items[i]);
            if (rowWidgets_[i])
                rowWidgets_[i]->setGeometry(frame);
        } else if (rowWidgets_[i]) {
            recycle(rowWidgets_[i]);
            rowWidgets_[i] = nullptr;
        }
    }
}

void InspectorRowList::invalidateLayout()
{
    heightsWidth_ = -1;
    layoutRows();
}

std::optional<QRect> InspectorRowList::rowFrame(std::size_t index) const
{
    if (index >= heights_.size())
        return std::nullopt;
    double y = 0;
    for (std::size_t i = 0; i < index; ++i)
        y += heights_[i];
    // After invalidation the cached width is -1, so the current list width stands in for it. The
    // frame describes the layout at rest, not a position in mid-animation.
    return QRect(0, int(y), int(heightsWidth_ < 0 ? listWidth() : heightsWidth_), int(heights_[index]));
}

void InspectorRowList::apply(RowModels items, bool animated)
{
    const double width = listWidth();
    switch (model_.prepareApply(std::move(items), width)) {
    case DataSourceModel<QPointer<QWidget>>::ApplyOutcome::unchanged:
        return;
    case DataSourceModel<QPointer<QWidget>>::ApplyOutcome::inPlace:
        for (std::size_t i = 0; i < rowWidgets_.size(); ++i) {
            if (rowWidgets_[i] && configure)
                configure(*rowWidgets_[i], model_.items[i]);
        }
        // Reconfigured models may report other heights at the same width and row count, which the
        // cache would not notice.
        heightsWidth_ = -1;
        layoutRows();
        return;
    case DataSourceModel<QPointer<QWidget>>::ApplyOutcome::animate:
        startAnimation(animated);
        return;
    }
}

// Sets up the movement from old to new frames. Without animation the duration is zero, but the
// path through finish stays the same.
void InspectorRowList::startAnimation(bool animated)
{
    const double width = listWidth();
    // Rows still moving from an earlier update report where they are on screen now, so the new
    // update carries on from there instead of jumping.
    model_.layOut(width, [](const ItemState<QPointer<QWidget>>& state) -> std::optional<Platform::Rect> {
        QWidget* view = state.temporaryItem ? state.temporaryItem.data() : state.item.data();
        if (!view || !state.isAnimating)
            return std::nullopt;
        const QRect geometry = view->geometry();
        return Platform::Rect { { double(geometry.x()), double(geometry.y()) }, { double(geometry.width()), double(geometry.height()) } };
    });

    double total = 0;
    // Makes the content tall enough for both ends of the movement. If a row leaves at a bottom
    // edge of 300 while the new list ends at 240, at least 300 is kept until finish sets the final
    // height.
    for (const auto& state : model_.itemStates)
        total = std::max(total, std::max(state.from.origin.y + state.from.size.height, state.to.origin.y + state.to.size.height));
    content_->resize(int(width), int(std::max<double>(total, content_->height())));

    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
    }
    animation_ = new QParallelAnimationGroup(this);
    const QRect visible = visibleRect();
    const int duration = animated ? animationMilliseconds : 0;
    for (auto& state : model_.itemStates) {
        // Tests the union of both frames, because a row may cross the view with neither end in it:
        // moving from 0 to 980 passes a visible range of 300 to 700. Rows already moving are kept
        // regardless.
        if (!state.isAnimating && !toQRect(state.from).united(toQRect(state.to)).intersects(visible))
            continue;
        if (!state.item && !state.temporaryItem) {
            // A row that was already in the list keeps its existing widget, if it has one.
            if (state.kind != ItemStateKind::insert && state.itemIndex >= 0)
                state.item = rowWidget(std::size_t(state.itemIndex));
            if (!state.item) {
                // A stand-in made like any row; it leaves when the update finishes.
                if (auto factory = factories_.find(state.representedObject->itemIdentifier()); factory != factories_.end()) {
                    QWidget* temporary = factory->second(content_);
                    temporary->setParent(content_);
                    if (configure)
                        configure(*temporary, state.representedObject);
                    temporary->setGeometry(toQRect(state.from));
                    temporary->show();
                    state.temporaryItem = temporary;
                }
            }
        }
        QWidget* view = state.temporaryItem ? state.temporaryItem.data() : state.item.data();
        if (!view)
            continue;
        view->setGeometry(toQRect(state.from));
        view->show();
        auto* geometry = new QPropertyAnimation(view, "geometry", animation_);
        geometry->setDuration(duration);
        geometry->setStartValue(toQRect(state.from));
        geometry->setEndValue(toQRect(state.to));
        // An opacity effect only while the row animates: it costs a render pass.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            effect->setOpacity(state.isAnimating ? 1 : 0);
            view->setGraphicsEffect(effect);
        }
        auto* opacity = new QPropertyAnimation(effect, "opacity", animation_);
        opacity->setDuration(duration);
        opacity->setStartValue(state.to.size.height != 0 && !state.isAnimating ? 0.0 : effect->opacity());
        opacity->setEndValue(state.to.size.height != 0 ? 1.0 : 0.0);
        animation_->addAnimation(geometry);
        animation_->addAnimation(opacity);
        state.isAnimating = true;
    }
    // Captured by value, so a finish signal from a superseded animation can be told apart from the
    // current one.
    const std::uint64_t generation = model_.generation;
    // Connected before the start, since a group of zero duration may finish at once.
    connect(animation_, &QAbstractAnimation::finished, this, [this, generation] { finish(generation); });
    animation_->start();
}

void InspectorRowList::finish(std::uint64_t generation)
{
    if (generation != model_.generation)
        return;
    if (animation_) {
        // Deleted later because this runs inside the animation's own finished signal. The pointer
        // must be null before layoutRows, which otherwise returns without placing rows.
        animation_->deleteLater();
        animation_ = nullptr;
    }
    // Keyed by model address, so a widget follows its model object to a new index. It has to be
    // filled before finishUpdate, while items and rowWidgets_ still share their indices.
    std::map<const BaseContextModel*, QPointer<QWidget>> shown;
    for (std::size_t i = 0; i < rowWidgets_.size(); ++i) {
        if (rowWidgets_[i])
            shown[model_.items[i].get()] = rowWidgets_[i];
    }
    for (auto& state : model_.itemStates) {
        if (state.temporaryItem)
            delete state.temporaryItem.data();
    }
    if (!model_.finishUpdate(generation, listWidth()))
        return;
    std::vector<QPointer<QWidget>> rows(model_.items.size());
    for (std::size_t i = 0; i < model_.items.size(); ++i) {
        auto found = shown.find(model_.items[i].get());
        if (found != shown.end()) {
            rows[i] = found->second;
            // Each widget is handed out once; what remains in the map belongs to models that left
            // the list and goes to the pool.
            shown.erase(found);
        }
    }
    for (auto& [model, row] : shown)
        recycle(row);
    rowWidgets_ = std::move(rows);
    for (auto& row : rowWidgets_) {
        if (row) {
            row->setGraphicsEffect(nullptr);
            row->show();
        }
    }
    heightsWidth_ = -1;
    layoutRows();
}

std::optional<std::size_t> InspectorRowList::indexAt(QPoint contentPosition) const
{
    double y = 0;
    for (std::size_t i = 0; i < heights_.size() && i < model_.items.size(); ++i) {
        // Rows include their top edge and exclude their bottom one. With heights 20 and 30, y 20
        // is row 1 and y 50 is no row.
        if (contentPosition.y() >= y && contentPosition.y() < y + heights_[i])
            return i;
        y += heights_[i];
    }
    return std::nullopt;
}

// Returns true only when a menu was shown. The menu is held here until showMenu returns.
bool InspectorRowList::openMenu(QPoint contentPosition, QPoint globalPosition)
{
    auto index = indexAt(contentPosition);
    if (!index || !menuFor || *index >= model_.items.size())
        return false;
    auto menu = menuFor(*index);
    if (!menu)
        return false;
    showMenu(*menu, globalPosition);
    return true;
}

bool InspectorRowList::eventFilter(QObject* watched, QEvent* event)
{
    // Accepts only the content widget and its direct children, so mapTo below has content_ as an
    // ancestor of the widget, or as the widget itself.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != content_ && widget->parentWidget() != content_))
        return QScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        openMenu(widget->mapTo(content_, menuEvent->pos()), menuEvent->globalPos());
        // Consumed even when the row offers no menu, unlike the Control-click below, which goes on
        // to the row if nothing opened.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            if (openMenu(widget->mapTo(content_, mouse->position().toPoint()), mouse->globalPosition().toPoint()))
                return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void InspectorRowList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A new width no longer matches the cached one, so the heights are measured again here.
    layoutRows();
}

void InspectorRowList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Scrolling is what creates rows coming into range and recycles those leaving it.
    layoutRows();
}

}
