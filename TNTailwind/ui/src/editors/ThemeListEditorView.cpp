/*
 * Shows one list of theme values in two sections, a custom one on top and a theme one below, and
 * lets the user edit, add, duplicate, remove or override entries. Item rows have fields, a stepper
 * and a slider; theme rows only display their values and offer an override in the context menu.
 * Actions go to the model by id, the model's willChange signal queues a refresh, and the refresh
 * matches the new rows with the existing widgets. The three views at the end differ only in the
 * theme member they pass on.
 */
#include "TNTailwindUI/ThemeListEditorView.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/Stepper.h>

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace TNTailwindUI {

using TNTailwind::ThemeListEditorModel;
using TNTailwind::ThemeListRow;

namespace {

// Not QObject::tr, which a widget member would find first: these keys have a context of their own.
QString localized(const char* text) { return QCoreApplication::translate("ThemeListEditor", text); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Plain text format keeps a name that contains markup characters from being rendered as rich text.
QLabel* fixedLabel(QString text, int width, QWidget* parent)
{
    auto* label = new QLabel(std::move(text), parent);
    label->setFixedWidth(width);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// The slider runs on the value x 100; a value outside the range sits at the nearer end.
int sliderPosition(double rem)
{
    // NaN passes through std::clamp unchanged and has no valid integer, so it is placed at the
    // minimum.
    if (std::isnan(rem))
        return int(ThemeListEditorModel::remMinimum * 100);
    double clamped = std::clamp(rem, ThemeListEditorModel::remMinimum, ThemeListEditorModel::remMaximum);
    // Rounded, not cut off: 0.29 * 100 comes out just below 29 in floating point, and a plain cast
    // would give 28.
    return int(std::lround(clamped * 100));
}

// Writes a text into a field unless the user is editing it there, so typing keeps its cursor.
void showText(QLineEdit& field, const QString& text)
{
    if (field.hasFocus() || field.text() == text)
        return;
    field.setText(text);
}

}

// Base of both row kinds. It tracks the pointer for the background tint and opens the context
// menu, while the subclass supplies the menu through makeMenu().
HoverRow::HoverRow(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setFixedHeight(40);
}

void HoverRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void HoverRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
}

void HoverRow::paintEvent(QPaintEvent*)
{
    if (!hovered_)
        return;
    QPainter painter(this);
    QColor color = TNZelvoExtensionsUI::secondaryLabelColor(palette());
    // A tenth of the label colour's own opacity: an alpha of 0.5 becomes 0.05. The row paints
    // before its child widgets, so the tint lies behind them.
    color.setAlphaF(color.alphaF() * 0.1);
    painter.fillRect(rect(), color);
}

void HoverRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Not exec(): an action may remove this row, which must not happen inside a nested event loop of its own.
    auto* menu = makeMenu();
    // popup() returns at once, so the menu has to delete itself when it closes. It is also a child
    // of the row, so a row that is removed first takes its menu along.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The model is held by reference and must outlive the row. Name and rem value are written by id,
// and the id is read from row_ when a handler runs, so show() can give the widget new data without
// connecting anything again.
ThemeListItemRow::ThemeListItemRow(ThemeListEditorModel& model, const ThemeListRow& row, QWidget* parent)
    : HoverRow(parent)
    , model_(model)
    , row_(row)
    , name_(new QLineEdit(this))
    , rem_(new QLineEdit(this))
    , stepper_(new TNZelvoExtensionsUI::Stepper(ThemeListEditorModel::remMinimum, ThemeListEditorModel::remMaximum, ThemeListEditorModel::remStep, this))
    , pixels_(fixedLabel({}, 80, this))
    , slider_(new QSlider(Qt::Horizontal, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    name_->setFixedWidth(140);
    layout->addWidget(name_);
    auto* remGroup = new QHBoxLayout;
    remGroup->setSpacing(0);
    rem_->setFixedWidth(80);
    remGroup->addWidget(rem_);
    remGroup->addWidget(stepper_);
    layout->addLayout(remGroup);
    layout->addWidget(fixedLabel(localized("rem"), 80, this));
    layout->addWidget(pixels_);
    // The ends go through the same conversion as the values, so a value at the minimum or maximum
    // sits exactly at the end of the slider.
    slider_->setRange(sliderPosition(ThemeListEditorModel::remMinimum), sliderPosition(ThemeListEditorModel::remMaximum));
    slider_->setAttribute(Qt::WA_MacSmallSize);
    layout->addWidget(slider_, 1);

    // textEdited and the stepper's and slider's user actions only: showing a value never writes it back.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setName(row_.id, text.toStdString()); });
    // When the edit ends, the field takes the text the model holds. This bypasses showText(),
    // which would skip the field if Return was pressed and it still has the focus. An entry that
    // no longer exists leaves the text alone.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (auto now = model_.row(row_.id))
            name_->setText(fromStd(now->name));
    });
    connect(rem_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setRemText(row_.id, text.toStdString()); });
    connect(rem_, &QLineEdit::editingFinished, this, [this] {
        if (auto now = model_.row(row_.id))
            rem_->setText(fromStd(now->remText));
    });
    stepper_->onStep = [this](double value) { model_.setRemValue(row_.id, value); };
    // Turns the position back into rem, so 125 becomes 1.25. valueChanged also fires when code
    // sets the value, which is why show() blocks the slider's signals.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) { model_.setRemValue(row_.id, position / 100.0); });

    name_->setText(fromStd(row.name));
    rem_->setText(fromStd(row.remText));
    show(row);
}

// Brings all controls to the given row. The text fields may keep what the user is typing; the
// stepper, the pixel label and the slider are updated even then.
void ThemeListItemRow::show(const ThemeListRow& row)
{
    row_ = row;
    showText(*name_, fromStd(row.name));
    showText(*rem_, fromStd(row.remText));
    stepper_->setValue(row.remValue);
    pixels_->setText(fromStd(row.pixelText));
    // Without the blocker, showing a value could change it: 1.234 within the range sits at
    // position 123, and valueChanged would write 1.23 back to the model.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(sliderPosition(row.remValue));
}

QMenu* ThemeListItemRow::makeMenu()
{
    auto* menu = new QMenu(this);
    // The id is copied into the actions. The menu does not block the event loop, so a refresh may
    // change row_ while it is open, and the action must still apply to the entry named in the
    // menu.
    auto id = row_.id;
    menu->addAction(symbolIcon("square.on.square"), localized("Duplicate %1").arg(fromStd(row_.name)), this, [this, id] { model_.duplicate(id); });
    menu->addSeparator();
    menu->addAction(symbolIcon("trash.fill"), localized("Remove %1").arg(fromStd(row_.name)), this, [this, id] { model_.remove(id); });
    return menu;
}

// A row for display only: labels and a gauge, with no control that writes to the model. The one
// change it offers is the override in its menu.
ThemeListThemeRow::ThemeListThemeRow(ThemeListEditorModel& model, const ThemeListRow& row, QWidget* parent)
    : HoverRow(parent)
    , model_(model)
    , row_(row)
    , name_(fixedLabel({}, 140, this))
    , rem_(fixedLabel({}, 100, this))
    , pixels_(fixedLabel({}, 100, this))
    , gauge_(new SpacingGauge(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(name_);
    layout->addWidget(rem_);
    layout->addWidget(pixels_);
    layout->addWidget(gauge_, 1);
    show(row);
}

void ThemeListThemeRow::show(const ThemeListRow& row)
{
    // Must be set before applyColors(), which reads the overridden flag from row_.
    row_ = row;
    name_->setText(fromStd(row.name));
    rem_->setText(fromStd(row.remText));
    pixels_->setText(fromStd(row.pixelText));
    gauge_->setValue(row.gaugeValue);
    // An overridden entry stays in the list but is dimmed, here by the gauge's opacity and in
    // applyColors() by the text colour.
    gauge_->setOpacity(row.overridden ? 0.25 : 1.0);
    applyColors();
}

void ThemeListThemeRow::changeEvent(QEvent* event)
{
    // The text colours are derived from the palette, so a palette change calls for new ones.
    HoverRow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void ThemeListThemeRow::applyColors()
{
    QColor text = TNZelvoExtensionsUI::labelColor(palette());
    if (row_.overridden) {
        text = TNZelvoExtensionsUI::secondaryLabelColor(palette());
        // Scales the colour's existing alpha, so a secondary colour with alpha 0.5 ends up at 0.2.
        text.setAlphaF(text.alphaF() * 0.4);
    }
    for (auto* label : { name_, rem_, pixels_ }) {
        QPalette labelPalette = label->palette();
        // Labels that already have the colour are skipped, as setting a palette makes the label
        // update even when nothing differs.
        if (labelPalette.color(QPalette::WindowText) == text)
            continue;
        labelPalette.setColor(QPalette::WindowText, text);
        label->setPalette(labelPalette);
    }
}

QMenu* ThemeListThemeRow::makeMenu()
{
    auto* menu = new QMenu(this);
    // Copied for the same reason as in the item row's menu: row_ may be replaced while the menu is
    // open.
    auto id = row_.id;
    menu->addAction(symbolIcon("doc.on.doc.fill"), localized("Override %1").arg(fromStd(row_.name)), this, [this, id] { model_.override(id); });
    return menu;
}

// A section's rows by id, and the order they are laid out in, so a refresh that changes no order leaves the
// layout alone.
struct ThemeListEditorView::Section {
    // Belongs to the section's content widget, not to this struct.
    QVBoxLayout* layout = nullptr;
    int fixedItems = 0; // items at the top of the layout that refreshes keep (the heading row)
    std::multimap<std::string, HoverRow*> rows;
    // The same widgets as in rows. The pointers do not own them; the widgets belong to the content
    // widget once they are laid out.
    std::vector<HoverRow*> order;
    // Whether the last layout began with a divider. It is compared on refresh, because a change
    // here needs a new layout even if the order is the same.
    bool leadingDivider = false;
};

// The member selects which list of the theme the model works on; the titles and descriptions come
// from the model as well.
ThemeListEditorView::ThemeListEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, TNTailwind::ThemeListMember member, QWidget* parent)
    : QScrollArea(parent)
    , model_(std::make_unique<ThemeListEditorModel>(std::move(theme), member))
    , custom_(std::make_unique<Section>())
    , base_(std::make_unique<Section>())
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(30);

    const auto& texts = model_->texts();
    auto* customSection = new QWidget;
    auto* customColumn = new QVBoxLayout(customSection);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(0);
    customHeader_ = new SectionHeaderView(fromStd(texts.customTitle), fromStd(texts.customDescription), std::nullopt,
        [this] { model_->addCustomItem(); });
    customColumn->addWidget(customHeader_);
    customContent_ = new QWidget;
    custom_->layout = new QVBoxLayout(customContent_);
    custom_->layout->setContentsMargins(0, 0, 0, 0);
    custom_->layout->setSpacing(0);
    customColumn->addWidget(customContent_);
    column->addWidget(customSection);

    auto* themeSection = new QWidget;
    auto* themeColumn = new QVBoxLayout(themeSection);
    themeColumn->setContentsMargins(0, 0, 0, 0);
    themeColumn->setSpacing(0);
    themeHeader_ = new SectionHeaderView(fromStd(texts.themeTitle), fromStd(texts.themeDescription));
    themeColumn->addWidget(themeHeader_);
    themeContent_ = new QWidget;
    base_->layout = new QVBoxLayout(themeContent_);
    base_->layout->setContentsMargins(0, 0, 0, 0);
    base_->layout->setSpacing(0);
    // The heading row: "Name", "Rem", "Pixels", bold, 40 high, and a divider.
    auto* heading = new QWidget;
    heading->setFixedHeight(40);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(0);
    QFont bold = heading->font();
    bold.setBold(true);
    for (auto [text, width] : { std::pair { "Name", 140 }, std::pair { "Rem", 100 }, std::pair { "Pixels", 100 } }) {
        auto* label = fixedLabel(localized(text), width, heading);
        label->setFont(bold);
        headingRow->addWidget(label);
    }
    headingRow->addStretch(1);
    base_->layout->addWidget(heading);
    base_->layout->addWidget(new Divider);
    // Counts the heading and its divider, so a rebuild of this section starts at index 2. The
    // custom section keeps the default of 0 and is rebuilt from its first item.
    base_->fixedItems = 2;
    themeColumn->addWidget(themeContent_);
    column->addWidget(themeSection);
    column->addStretch(1);
    setWidget(content);

    // Connected before the first refresh, which runs directly so that the rows are there when the
    // constructor returns.
    willChange_ = model_->willChange.sink([this] { scheduleRefresh(); });
    refresh();
}

ThemeListEditorView::~ThemeListEditorView()
{
    // Cancelled first, so that edits ended by the deletion below do not queue a refresh on a view
    // that is going away.
    willChange_.cancel();
    // The rows call the model (a field that loses the focus as the window closes ends its edit): they go first,
    // while the model still exists.
    delete takeWidget();
}

// Many changes in one pass of the event loop give a single refresh. As the call is queued, a row's
// handler that caused the change has returned before the refresh may delete that row.
void ThemeListEditorView::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void ThemeListEditorView::refresh()
{
    refreshPending_ = false;
    ++refreshCount_;
    bool baseEditing = model_->baseEditingActive();
    // The theme section gets an add action only while the model reports base editing as active;
    // otherwise it is handed an empty function. This is set anew on each refresh, as the state may
    // have changed.
    themeHeader_->setAddItem(baseEditing ? std::function<void()>([this] { model_->addBaseItem(); }) : std::function<void()>());
    auto customRows = model_->customRows();
    // The custom section starts with a divider only if it has rows, so an empty one shows nothing
    // below its header.
    refreshSection(*custom_, customRows, true, !customRows.empty());
    refreshSection(*base_, model_->baseRows(), false, false);
}

// Matches the new rows with the section's widgets by id, creates what is missing, deletes what is
// left over and lays out again only if needed. Keeping the widgets lets a field hold its focus and
// cursor through a refresh.
void ThemeListEditorView::refreshSection(Section& section, const std::vector<ThemeListRow>& rows, bool customSection, bool leadingDivider)
{
    std::multimap<std::string, HoverRow*> kept;
    std::vector<HoverRow*> order;
    order.reserve(rows.size());
    for (const auto& row : rows) {
        HoverRow* widget = nullptr;
        // An id listed twice (one object inserted twice) has a row for each place.
        auto found = section.rows.find(row.id);
        if (found != section.rows.end()) {
            bool isItem = dynamic_cast<ThemeListItemRow*>(found->second) != nullptr;
            // A widget is reused only for its own kind. If an id changes from a theme row to an
            // item row, the old widget stays in section.rows and is deleted below, and a new one
            // is created.
            if (isItem == (row.kind == ThemeListRow::Kind::item)) {
                widget = found->second;
                // Each widget is used once: when an id is listed twice, the second place finds the
                // other widget or, if there is none, gets a new one.
                section.rows.erase(found);
            }
        }
        if (widget) {
            if (auto* item = dynamic_cast<ThemeListItemRow*>(widget))
                item->show(row);
            else
                static_cast<ThemeListThemeRow*>(widget)->show(row);
        } else if (row.kind == ThemeListRow::Kind::item) {
            widget = new ThemeListItemRow(*model_, row);
        } else {
            widget = new ThemeListThemeRow(*model_, row);
        }
        kept.emplace(row.id, widget);
        order.push_back(widget);
    }
    // What is left has no place in the new rows. The deletion has to follow the creation above: a
    // new row could otherwise get a deleted row's address, and the comparison of the orders would
    // miss the change.
    for (auto& [id, widget] : section.rows)
        delete widget;

    if (order != section.order || leadingDivider != section.leadingDivider) {
        // Take the laid-out items out (rows are kept, dividers and spacers go), then lay out anew.
        while (section.layout->count() > section.fixedItems) {
            // The same index is taken each time, because the rest moves up. The spacer has no
            // widget and goes with its item.
            auto* item = section.layout->takeAt(section.fixedItems);
            if (auto* widget = item->widget(); widget && !dynamic_cast<HoverRow*>(widget))
                delete widget;
            delete item;
        }
        if (leadingDivider) {
            section.layout->addSpacing(10);
            section.layout->addWidget(new Divider);
        }
        for (auto* widget : order) {
            section.layout->addWidget(widget);
            // Rows in the custom section are each followed by a divider. In the theme section only
            // theme rows are, so item rows there follow without a line.
            bool divider = customSection || dynamic_cast<ThemeListThemeRow*>(widget);
            if (divider)
                section.layout->addWidget(new Divider);
        }
    }
    section.rows = std::move(kept);
    section.order = std::move(order);
    section.leadingDivider = leadingDivider;
}

// The custom section is searched first, so an id found in both gives the custom row. For an id
// listed twice within a section, one of its rows is returned.
HoverRow* ThemeListEditorView::rowWidget(const std::string& id) const
{
    for (auto* section : { custom_.get(), base_.get() })
        if (auto found = section->rows.find(id); found != section->rows.end())
            return found->second;
    return nullptr;
}

// Null both for an unknown id and for a row of the other kind, as dynamic_cast passes a null
// pointer through.
ThemeListItemRow* ThemeListEditorView::itemRow(const std::string& id) const { return dynamic_cast<ThemeListItemRow*>(rowWidget(id)); }
ThemeListThemeRow* ThemeListEditorView::themeRow(const std::string& id) const { return dynamic_cast<ThemeListThemeRow*>(rowWidget(id)); }

SpacingEditorView::SpacingEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent)
    : ThemeListEditorView(std::move(theme), TNTailwind::ThemeListMember::spacing, parent)
{
}

BorderWidthEditorView::BorderWidthEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent)
    : ThemeListEditorView(std::move(theme), TNTailwind::ThemeListMember::borderWidth, parent)
{
}

BorderRadiusEditorView::BorderRadiusEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent)
    : ThemeListEditorView(std::move(theme), TNTailwind::ThemeListMember::borderRadius, parent)
{
}

}
