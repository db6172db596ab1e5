/*
 * Connects an inspector model to a scrolling list of rows. The model decides which rows exist and
 * drives the list through callbacks, while the list calls back here to fill a row's widget or to
 * get its context menu. Settings placed on this widget reach the model when rebuildInspector()
 * copies them over. Help targets are looked up by name in the model and turned into rectangles in
 * window coordinates.
 */
#include "TNZelvoInspector/view/InspectorCollectionVC.h"

#include "TNZelvoInspector/StaticContextModels.h"
#include "TNZelvoInspector/view/SingleControlVCs.h"

#include "TNZelvoInspector/GroupContextModel.h"
#include "TNZelvoInspector/view/InspectorRowList.h"

#include <QActionGroup>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace TNZelvoInspector {

InspectorCollectionVC::InspectorCollectionVC(QWidget* parent)
    : QWidget(parent)
    , model_(InspectorModel::make())
    , list_(new InspectorRowList(this))
{
    // The list is set up at once, so a rebuild works before the inspector is shown.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    setAutoFillBackground(false);
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    list_->contentWidget()->setAutoFillBackground(false);

    registerBuiltinRows(rows_);
    rows_.registerKind("GroupVC", RowKind {
                                      [](QWidget* parent) -> QWidget* { return new GroupVC(parent); },
                                      [this](QWidget& row, const RowModel& model, RowEnvironment&) {
                                          // If either cast fails, the row is left as it is. The
                                          // symbol provider and the developer flag are read at
                                          // this moment, so a later change to them shows only when
                                          // the row is configured again.
                                          auto* header = dynamic_cast<GroupVC*>(&row);
                                          auto group = std::dynamic_pointer_cast<GroupContextModel>(model);
                                          if (header && group)
                                              header->configure(group, symbolProvider, developerActions);
                                      },
                                  });
    // Comes after both registrations, so that the list is given the group header along with the
    // built-in kinds.
    rows_.registerRows(*list_);
    list_->configure = [this](QWidget& row, const RowModel& model) { rows_.configureItem(row, model, environment_); };
    list_->menuFor = [this](std::size_t index) { return contextMenu(index); };

    model_->recycleSubItems = [this] { environment_.recycleAll(); };
    model_->reload = [this](const RowModels& rows) {
        // The measurer goes in before the list sees the rows, since the height of information rows
        // depends on it. The same holds for apply below.
        installTextMeasurer(rows);
        list_->reloadData(rows);
    };
    model_->apply = [this](const RowModels& rows, bool animated) {
        installTextMeasurer(rows);
        list_->apply(rows, animated);
    };
    model_->invalidateLayout = [this] { list_->invalidateLayout(); };
}

InspectorCollectionVC::~InspectorCollectionVC()
{
    // The model's callbacks point at this widget: it must not call them while the widget goes.
    model_->recycleSubItems = nullptr;
    model_->reload = nullptr;
    model_->apply = nullptr;
    model_->invalidateLayout = nullptr;
}

// A row that already has a measurer keeps it. The environment's function is captured as a copy, so
// replacing it later does not reach rows equipped earlier.
void InspectorCollectionVC::installTextMeasurer(const RowModels& rows)
{
    // Information rows are as high as their wrapped text; the model measures through the view's fonts.
    InformationContextModel::TextMeasurer measurer = &InformationVC::measure;
    if (environment_.textMeasurer) {
        measurer = [measure = environment_.textMeasurer](const std::string& text, double width) {
            // Rounded up so that the last line is not cut off: a height of 30.2 becomes 31.
            return std::ceil(measure(QString::fromStdString(text), width).height());
        };
    }
    for (const auto& row : rows) {
        if (auto information = std::dynamic_pointer_cast<InformationContextModel>(row); information && !information->textMeasurer)
            information->textMeasurer = measurer;
    }
}

// Fields set on this widget have no effect on the model until this call. The environment is filled
// before the model rebuilds, because the rebuild can lead to rows being configured with it.
void InspectorCollectionVC::rebuildInspector()
{
    model_->hook = hook;
    model_->asyncHook = asyncHook;
    model_->page = page;
    model_->items = items;
    model_->groups = groups;
    model_->collectionGroups = collectionGroups;
    model_->context = context;
    model_->defaultContext = defaultContext;
    environment_.undoStack = undoStack;
    environment_.iconProvider = iconProvider;
    model_->rebuildInspector();
}

Platform::AnyPublisher<void> InspectorCollectionVC::helpItemsDidChange() const { return model_->helpItemsDidChange.eraseToAnyPublisher(); }

std::unique_ptr<QMenu> InspectorCollectionVC::contextMenu(std::size_t index)
{
    auto items = model_->contextMenu(index);
    if (!items)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    // The actions hold the model weakly, so an open menu does not keep it alive.
    std::weak_ptr<InspectorModel> weak = model_;
    // A lambda cannot name itself, so it receives itself as the last argument and can descend into
    // nested submenus.
    auto add = [weak](QMenu& into, const InspectorMenuItem& item, auto& self) -> void {
        if (item.separator) {
            into.addSeparator();
            return;
        }
        // An item with a submenu only opens it; its own action is not connected.
        if (!item.submenu.empty()) {
            QMenu* sub = into.addMenu(QString::fromStdString(item.title));
            for (const auto& entry : item.submenu)
                self(*sub, entry, self);
            return;
        }
        QAction* action = into.addAction(QString::fromStdString(item.title));
        // Only these two kinds show a check mark; for the others the item's checked value is not
        // used.
        if (item.action == InspectorMenuItem::Action::setHighlightMode || item.action == InspectorMenuItem::Action::toggleSingleGroupMode) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        // The item keeps its group model weakly: a model gone by the time of the click resets nothing.
        QObject::connect(action, &QAction::triggered, action, [weak, item] {
            if (auto self = weak.lock())
                self->perform(item);
        });
    };
    for (const auto& item : *items)
        add(*menu, item, add);
    return menu;
}

// Gives the row's rectangle in the coordinates of the list's content widget, without its paddings.
// A row at y = 100 and 40 high, with paddings of 6 and 4, gives y = 106 and height 30.
std::optional<QRect> InspectorCollectionVC::locate(const std::string& propertyNameOrTitle, bool reveal)
{
    auto index = model_->locateHelpTarget(propertyNameOrTitle);
    if (!index)
        return std::nullopt;
    auto frame = list_->rowFrame(*index);
    if (!frame)
        return std::nullopt;
    // One index serves both the list and the model's items, so the two must hold the same rows in
    // the same order.
    const auto& shown = *model_->inspectorItems;
    const auto& row = shown[*index];
    QRect content = frame->adjusted(0, int(row->topPadding), 0, -int(row->bottomPadding));
    // ensureVisible() takes a point and margins, so the centre with half the height as margin asks
    // for the whole row and not just its middle.
    if (reveal)
        list_->ensureVisible(content.center().x(), content.center().y(), 0, content.height() / 2);
    return content;
}

std::optional<QRect> InspectorCollectionVC::rectForHelpTarget(const std::string& propertyNameOrTitle)
{
    auto rect = locate(propertyNameOrTitle, false);
    if (!rect)
        return std::nullopt;
    // Compared in content coordinates, where the visible part starts at the scroll value. Scrolled
    // by 200 in a viewport 300 high, a target at y = 106 and 30 high is out of view and gives
    // nothing, while a partly visible one counts.
    const QRect visible(0, list_->verticalScrollBar()->value(), list_->viewport()->width(), list_->viewport()->height());
    if (!visible.intersects(*rect))
        return std::nullopt;
    return QRect(list_->contentWidget()->mapTo(window(), rect->topLeft()), rect->size());
}

std::optional<QRect> InspectorCollectionVC::revealHelpTarget(const std::string& propertyNameOrTitle)
{
    auto rect = locate(propertyNameOrTitle, true);
    if (!rect)
        return std::nullopt;
    // Mapped after locate() has scrolled, so the result is the row's place in the window as it is
    // now shown.
    return QRect(list_->contentWidget()->mapTo(window(), rect->topLeft()), rect->size());
}

}
