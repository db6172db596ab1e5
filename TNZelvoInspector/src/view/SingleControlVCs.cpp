/*
 * Inspector rows that each present one model through one control or piece of text. A constructor
 * builds the widgets and connects user input once, while configure() can run again with another
 * model: it stores the model, fills the widgets and sets the paddings. Rows that follow live
 * changes clear their old subscriptions first and then observe the new model, re-reading it on
 * each notification. User input goes the other way, from the control's signal to a call on the
 * current model. Showing a value must not count as an edit, so the rows listen to user-only
 * signals, block signals, or raise a flag while they update.
 */
#include "TNZelvoInspector/view/SingleControlVCs.h"

#include "Bindings.h"
#include "TNZelvoInspector/CollectionContextModel.h"
#include "TNZelvoInspector/LinkContextModel.h"
#include "TNZelvoInspector/SelectContextModel.h"
#include "TNZelvoInspector/SliderContextModel.h"
#include "TNZelvoInspector/StaticContextModels.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "TNZelvoInspector/view/RowEnvironment.h"
#include "TNZelvoInspector/view/SegmentedControl.h"

#include <TNZelvoExtensions/SFIcons.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>
#include <TNZelvoIL/DataCollection.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace TNZelvoInspector {

namespace {

using TNZelvoExtensions::EditPhase;

/// The steps every single-control row shares: title, modified look, label markers, row view and paddings.
/// The label toggles its own handlers; these rows add nothing to its clicks.
void bindCommonSteps(InspectorItemVC& row, const std::string& title, const std::shared_ptr<ItemContextModel>& model, bool labelMarkers,
    bool responsiveRow)
{
    row.bindLabel(title, model);
    // The override handler goes to the label and the row view in both cases; the two flags decide
    // just where the responsive handler is passed, and null leaves it out.
    row.bindLabelHandlers(labelMarkers ? model->responsiveHandler : nullptr, model->overrideHandler);
    row.label->labelWasClicked = nullptr;
    row.label->globalOverrideWasClicked = nullptr;
    row.bindRowView(responsiveRow ? model->responsiveHandler : nullptr, model->overrideHandler);
    row.setPaddings(model->topPadding, model->bottomPadding);
}

QFont systemFont(double points, bool bold = false)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedHeight(18);
    return button;
}

}

// SelectVC

SelectVC::SelectVC(QWidget* parent)
    : InspectorItemVC(parent)
    , popup_(new QComboBox(this))
    , bindings_(std::make_unique<Bindings>())
{
    layoutLabelAndContent(popup_, TrailingInset::on);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
    // updateSelection() cannot write back through this path. Choosing the current entry again does
    // reach the model.
    connect(popup_, &QComboBox::activated, this, [this](int index) {
        // values_ runs parallel to the popup's rows, and a separator row holds no value, so the
        // index, the range and the entry are checked before the dereference.
        if (!model || index < 0 || std::size_t(index) >= values_.size() || !values_[std::size_t(index)])
            return;
        model->setValue(*values_[std::size_t(index)]);
    });
}

SelectVC::~SelectVC() = default;

void SelectVC::configure(const std::shared_ptr<SelectContextModel>& newModel, RowEnvironment&)
{
    // The observers read the model member, so the old subscriptions go before it is replaced;
    // otherwise a change in the old model would refresh the row from the new one.
    bindings_->clear();
    model = newModel;
    {
        // Clearing and refilling move the current index, and the blocker keeps those in-between
        // states from being signalled.
        QSignalBlocker blocker(popup_);
        popup_->clear();
        values_.clear();
        for (const auto& option : model->items()) {
            // A title of exactly "-" stands for a separator, which takes up a popup row of its
            // own. The empty entry keeps the indices equal: titles A, -, B give values a, none, b,
            // so popup index 2 still finds b.
            if (option.title == "-") {
                popup_->insertSeparator(popup_->count());
                values_.emplace_back(std::nullopt);
            } else {
                popup_->addItem(QString::fromStdString(option.title));
                values_.emplace_back(option.value);
            }
        }
    }
    // This needs the complete values_ list, so it runs after the loop.
    updateSelection();
    bindCommonSteps(*this, model->title(), model, true, true);
    popup_->setEnabled(model->enabled());
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { updateSelection(); }));
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        if (model)
            popup_->setEnabled(model->enabled());
    }));
}

void SelectVC::updateSelection()
{
    if (!model)
        return;
    // The first entry with the stored value wins if values repeat, and separators are skipped. A
    // value that is not in the list leaves the current index as it was.
    const std::string value = model->value();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] && *values_[i] == value) {
            QSignalBlocker blocker(popup_);
            popup_->setCurrentIndex(int(i));
            return;
        }
    }
}

// SegmentedVC

SegmentedVC::SymbolLookup SegmentedVC::symbols = [](const QString& name) -> QImage {
    // The symbol is drawn in black at 28 by 28 pixels. A null image means the name is unknown,
    // which configure() turns into a warning segment.
    auto picture = TNZelvoExtensions::SymbolImages::systemSymbol(name.toStdString());
    return picture ? TNZelvoExtensionsUI::pixmap(*picture, QSize(28, 28), Qt::black).toImage() : QImage();
};

SegmentedVC::SegmentedVC(QWidget* parent)
    : InspectorItemVC(parent)
    , control_(new SegmentedControl(this))
    , bindings_(std::make_unique<Bindings>())
{
    layoutLabelAndContent(control_, TrailingInset::on);
    // The options are read again at the click, so the range check also covers a model whose list
    // has become shorter than the segments on show.
    control_->activated = [this](int index) {
        if (!model)
            return;
        auto options = model->items();
        if (index >= 0 && std::size_t(index) < options.size())
            model->setValue(options[std::size_t(index)].value);
    };
}

SegmentedVC::~SegmentedVC() = default;

bool SegmentedVC::showsWarning(int segment) const
{
    // An index outside the segments answers false instead of failing.
    return segment >= 0 && std::size_t(segment) < warnings_.size() && warnings_[std::size_t(segment)];
}

void SegmentedVC::configure(const std::shared_ptr<SegmentedContextModel>& newModel, RowEnvironment&)
{
    bindings_->clear();
    model = newModel;
    std::vector<SegmentedControl::Segment> segments;
    warnings_.clear();
    for (const auto& option : model->items()) {
        SegmentedControl::Segment segment;
        bool warning = false;
        // A title takes precedence; the icon is looked up just for options without one.
        if (!option.title.empty()) {
            segment.title = QString::fromStdString(option.title);
        } else {
            // An unset lookup function is treated like an unknown symbol.
            segment.image = symbols ? symbols(QString::fromStdString(option.icon)) : QImage();
            if (segment.image.isNull()) {
                // The flag is set before the warning picture is fetched, so showsWarning() reports
                // the missing symbol even if that picture is absent too.
                warning = true;
                auto picture = TNZelvoExtensions::SymbolImages::warningImage();
                if (picture)
                    segment.image = TNZelvoExtensionsUI::pixmap(*picture, QSize(28, 28), Qt::black).toImage();
            }
        }
        // One flag is stored per segment, warned or not, so that both lists share their indices.
        warnings_.push_back(warning);
        segments.push_back(std::move(segment));
    }
    // updateSelection() asks the control for its segment count, so the segments must be in place
    // first.
    control_->setSegments(std::move(segments));
    updateSelection();
    bindCommonSteps(*this, model->title(), model, true, true);
    control_->setEnabled(model->enabled());
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { updateSelection(); }));
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        if (model)
            control_->setEnabled(model->enabled());
    }));
}

void SegmentedVC::updateSelection()
{
    if (!model)
        return;
    auto index = indexOfValue(model->items(), model->value());
    // A value that matches no option shows the first segment, and -1 is used when there are no
    // segments. With values a, b, c, a stored c gives 2 and a stored x gives 0.
    control_->setSelectedSegment(index ? int(*index) : (control_->segmentCount() > 0 ? 0 : -1));
}

// SliderVC

SliderVC::SliderVC(QWidget* parent)
    : InspectorItemVC(parent)
    , slider_(new QSlider(Qt::Horizontal))
    , units_(new QLabel)
    , bindings_(std::make_unique<Bindings>())
{
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(slider_, 1);
    layout->addWidget(units_);
    units_->setFont(systemFont(11));
    layoutLabelAndContent(content, TrailingInset::on);
    // The label lines up with the slider itself, not with the whole container around slider and
    // units.
    centreLabelOn(slider_);

    // QSlider emits valueChanged for changes made in code as well, so showing_ marks those that
    // merely display the model and must not be written to it.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (showing_ || !model)
            return;
        const int target = snapped(position);
        if (target != position) {
            // Snapping moves the knob; that move comes back here as the step itself.
            slider_->setValue(target);
            // The nested call has already written the snapped position, so going on would write
            // the unsnapped one over it.
            return;
        }
        // A step made without holding the knob, such as a key press, is committed at once. During
        // a drag the writes are marked as changing.
        write(position, !slider_->isSliderDown());
    });
    // The release writes the last position once more as committed, which closes a series of
    // changing writes.
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (model)
            write(slider_->value(), true);
    });
}

SliderVC::~SliderVC() = default;

// Maps a slider position to a model value, the inverse of positionOf(). With titles the position
// is the value itself, as an index; otherwise it is a linear share of the range, so half of
// numericSteps on a range of 0 to 10 gives 5.
double SliderVC::valueAt(int position) const
{
    if (!model)
        return 0;
    if (model->titles())
        return position;
    const double low = model->min(), high = model->max();
    // The product is already a double when it is divided, so the fraction survives although
    // position is an integer.
    return low + (high - low) * position / numericSteps;
}

int SliderVC::positionOf(double value) const
{
    // NaN or infinity cannot be converted to an int in a defined way, so such values show the
    // start of the track.
    if (!model || !std::isfinite(value))
        return slider_->minimum();
    // Three titles give the range 0 to 2, so 1.6 rounds to 2 and a stored 7 is held at 2.
    if (model->titles())
        return int(std::clamp<double>(std::round(value), slider_->minimum(), slider_->maximum()));
    const double low = model->min(), high = model->max();
    // An empty or reversed range has no usable length to divide by. Written this way the test also
    // catches a NaN limit.
    if (!(high > low))
        return 0;
    // Values beyond the range rest at the ends: on 0 to 10, a stored 12.5 gives numericSteps and
    // -3 gives 0.
    return int(std::clamp(std::round((value - low) / (high - low) * numericSteps), 0.0, double(numericSteps)));
}

int SliderVC::snapped(int position) const
{
    // One tick mark has no neighbour to measure an interval to, and the division below would be by
    // zero.
    if (!snap_ || tickMarks_ < 2)
        return position;
    const int steps = slider_->maximum() - slider_->minimum();
    // The interval stays fractional and just the final tick is rounded, so rounding errors do not
    // add up along the track. With 10 steps and 5 marks it is 2.5: position 4 is 1.6 intervals,
    // goes to tick 2 and lands on 5, while position 7 goes to tick 3, at 7.5, and lands on 8.
    const double interval = double(steps) / (tickMarks_ - 1);
    const double tick = std::round((position - slider_->minimum()) / interval);
    return slider_->minimum() + int(std::round(tick * interval));
}

void SliderVC::write(int position, bool committed)
{
    // The model is used unchecked here; both callers test it first.
    model->setValue(float(valueAt(position)), committed ? EditPhase::committed : EditPhase::changing);
}

void SliderVC::configure(const std::shared_ptr<SliderContextModel>& newModel, RowEnvironment&)
{
    bindings_->clear();
    model = newModel;
    // setRange() may clamp the position left by the previous model and emit valueChanged. Without
    // the flag that leftover position would be written into the new model.
    showing_ = true;
    std::int64_t steps = numericSteps;
    if (auto titles = model->titles()) {
        // There is one step fewer than there are titles, so four titles give positions 0 to 3. The
        // size is made signed before the subtraction, so an empty list gives -1, raised to 0,
        // instead of wrapping round.
        steps = std::max<std::int64_t>(0, std::int64_t(titles->size()) - 1);
        slider_->setRange(0, int(steps));
    } else {
        slider_->setRange(0, numericSteps);
    }
    slider_->setSingleStep(1);
    // A page is a tenth of the track but at least one step: with 3 steps the division gives 0 and
    // the page becomes 1.
    slider_->setPageStep(std::max<int>(1, int(steps / 10)));
    // The slider has steps + 1 stops, both ends included, and that is the number passed on.
    tickMarks_ = int(sliderTickMarkCount(model->ticks(), steps + 1));
    snap_ = model->snap();
    if (tickMarks_ > 1) {
        slider_->setTickPosition(QSlider::TicksBelow);
        // Qt takes a whole interval and reads 0 as a request to choose one itself, hence the lower
        // limit of 1. For example, 10 steps with 3 marks give 5.
        slider_->setTickInterval(std::max(1, int(std::lround(double(steps) / (tickMarks_ - 1)))));
    } else {
        slider_->setTickPosition(QSlider::NoTicks);
    }
    showing_ = false;
    bindCommonSteps(*this, model->title(), model, true, true);

    // Units: a narrow right-aligned field; without units a wider left-aligned one.
    const bool hasUnits = !model->units().empty();
    // fitValueField() uses this as the smallest width, so it has to be set before showValue()
    // runs.
    unitsBaseWidth_ = hasUnits ? 32 : 62;
    units_->setAlignment((hasUnits ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    units_->setFixedWidth(unitsBaseWidth_);
    showValue();
    slider_->setEnabled(model->enabled());
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        if (model)
            slider_->setEnabled(model->enabled());
    }));
    // The fixed width was set above, and fitValueField() asks for a new layout only when it
    // changes that width itself, so the row is laid out here in any case.
    relayout();
}

// Brings the knob and the text in line with the model, on configure() and on each value change,
// including changes that come from this slider.
void SliderVC::showValue()
{
    if (!model)
        return;
    const float value = model->value();
    showing_ = true;
    // A knob the user is holding is left alone, so a notification caused by the drag cannot pull
    // it away from the pointer. The text still follows.
    if (!slider_->isSliderDown())
        slider_->setValue(positionOf(value));
    showing_ = false;
    const std::string display = model->displayValue();
    // An empty display text also drops the units, so they never stand alone.
    units_->setText(display.empty() ? QString() : QString::fromStdString(display + model->units()));
    fitValueField();
}

void SliderVC::fitValueField()
{
    // The field grows past its usual width to the widest text the slider can show (both ends of the range, every
    // stop, the stored value), so no text runs under the track and a drag never changes the track's length.
    const QFontMetrics metrics(units_->font());
    const std::string units = model->units();
    int widest = 0;
    // Measures the same string that showValue() builds, units included, with one pixel to spare.
    // Empty texts are not shown and do not count.
    auto measure = [&](const std::string& display) {
        if (!display.empty())
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(display + units)) + 1);
    };
    if (auto titles = model->titles()) {
        for (const auto& title : *titles)
            measure(title);
    } else {
        measure(model->displayText(model->min()));
        measure(model->displayText(model->max()));
    }
    // The stored value is measured as well, since its text may be wider than those of the range
    // ends.
    measure(model->displayValue());
    // The usual width is the lower limit: with a base of 32, a widest text of 40 gives 40 and one
    // of 20 stays at 32.
    const int width = std::max(unitsBaseWidth_, widest);
    // setFixedWidth() sets minimum and maximum alike, so maximumWidth() is the width in force.
    // Comparing it first avoids a new layout on each change of value.
    if (width != units_->maximumWidth()) {
        units_->setFixedWidth(width);
        relayout();
    }
}

// LinkVC

LinkVC::LinkVC(QWidget* parent)
    : InspectorItemVC(parent)
    , subtitle_(new QLabel)
    , description_(new QLabel)
    , edit_(nullptr)
    , remove_(nullptr)
    , bindings_(std::make_unique<Bindings>())
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    edit_ = toolButton(content, QStringLiteral("\u2026"), QStringLiteral("Edit Link"));
    remove_ = toolButton(content, QStringLiteral("\u00d7"), QStringLiteral("Remove Link"));
    description_->setFont(systemFont(11));
    // Plain text keeps QLabel from reading markup in a link's text as formatting.
    description_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(systemFont(10));
    subtitle_->setTextFormat(Qt::PlainText);
    line->addWidget(description_, 1);
    line->addWidget(edit_);
    line->addWidget(remove_);
    column->addLayout(line);
    column->addWidget(subtitle_);
    subtitle_->hide();
    layoutLabelAndContent(content, TrailingInset::on);
    // Centring on a button of the first line keeps the label there when a subtitle makes the
    // content taller.
    centreLabelOn(edit_);
    connect(edit_, &QToolButton::clicked, this, [this] {
        if (model)
            model->showLink();
    });
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (model)
            model->removeLink();
    });
}

LinkVC::~LinkVC() = default;

void LinkVC::configure(const std::shared_ptr<LinkContextModel>& newModel, RowEnvironment&)
{
    bindings_->clear();
    model = newModel;
    // Link rows pass no responsive handler, neither to the label nor to the row view.
    bindCommonSteps(*this, model->title(), model, false, false);
    const auto subtitle = model->subtitle();
    subtitle_->setText(subtitle ? QString::fromStdString(*subtitle) : QString());
    // A missing subtitle and an empty one are treated alike: the line is hidden and takes no
    // space.
    subtitle_->setVisible(subtitle && !subtitle->empty());
    QPalette secondary = subtitle_->palette();
    secondary.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(palette()));
    subtitle_->setPalette(secondary);
    // The lambda captures just this, so the observer can keep a copy after configure() has
    // returned, and each run reads the model held at that time.
    auto show = [this] {
        if (model)
            description_->setText(QString::fromStdString(model->value()));
    };
    show();
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueDidChange.eraseToAnyPublisher(), [show](Platform::Void) { show(); }));
    // Showing or hiding the subtitle changes the height of the content.
    relayout();
}

// CollectionVC

CollectionVC::CollectionVC(QWidget* parent)
    : InspectorItemVC(parent)
    , add_(nullptr)
    , bindings_(std::make_unique<Bindings>())
{
    auto* content = new QWidget(this);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    add_ = toolButton(content, QStringLiteral("+"), QStringLiteral("Add New Item"));
    // The order matters: the connections below address these buttons by index.
    extras_ = {
        toolButton(content, QStringLiteral("\u2212"), QStringLiteral("Remove Item")),
        toolButton(content, QStringLiteral("\u2191"), QStringLiteral("Move Item Up")),
        toolButton(content, QStringLiteral("\u2193"), QStringLiteral("Move Item Down")),
        toolButton(content, QStringLiteral("\u2039"), QStringLiteral("Previous Item")),
        toolButton(content, QStringLiteral("\u203a"), QStringLiteral("Next Item")),
    };
    line->addWidget(add_);
    for (auto* button : extras_)
        line->addWidget(button);
    line->addStretch(1);
    layoutLabelAndContent(content, TrailingInset::on);
    centreLabelOn(add_);

    // Builds a click handler for one model operation. The model is looked up at the click, so the
    // connections made once here serve whichever model is configured later.
    auto act = [this](void (CollectionContextModel::*operation)()) {
        return [this, operation] {
            if (model)
                (model.get()->*operation)();
        };
    };
    connect(add_, &QToolButton::clicked, this, act(&CollectionContextModel::addNewItem));
    connect(extras_[0], &QToolButton::clicked, this, act(&CollectionContextModel::removeCurrentItem));
    connect(extras_[1], &QToolButton::clicked, this, act(&CollectionContextModel::moveCurrentItemUp));
    connect(extras_[2], &QToolButton::clicked, this, act(&CollectionContextModel::moveCurrentItemDown));
    connect(extras_[3], &QToolButton::clicked, this, act(&CollectionContextModel::previousItem));
    connect(extras_[4], &QToolButton::clicked, this, act(&CollectionContextModel::nextItem));
    // No model is set yet, so this disables the whole line of buttons.
    updateExtraButtons();
}

CollectionVC::~CollectionVC() = default;

// Removing, moving and stepping need a current item, so an enabled model alone is not enough.
bool CollectionVC::enableExtraButtons() const { return hasItems_ && model && model->enabled(); }

void CollectionVC::setHasItems(bool hasItems)
{
    hasItems_ = hasItems;
    updateExtraButtons();
}

void CollectionVC::updateExtraButtons()
{
    const bool enabled = enableExtraButtons();
    for (auto* button : extras_)
        button->setEnabled(enabled);
    // Adding does not depend on hasItems_, because it must also work on an empty collection.
    add_->setEnabled(model && model->enabled());
}

void CollectionVC::updateItemCount(std::int64_t index, std::int64_t count)
{
    // A negative index means there is no current item, whatever the count says.
    if (index < 0) {
        label->setText(QStringLiteral("No items"));
        setHasItems(false);
        return;
    }
    // The index counts from zero and the text from one, so index 2 with count 5 reads "Item 3 of
    // 5".
    label->setText(QStringLiteral("Item %1 of %2").arg(index + 1).arg(count));
    setHasItems(true);
}

void CollectionVC::configure(const std::shared_ptr<CollectionContextModel>& newModel, RowEnvironment&)
{
    bindings_->clear();
    model = newModel;
    // The label shows the position, not the title, and carries no markers.
    label->itemModel.reset();
    // These calls follow the reset so that the label drops the look it took from an earlier item
    // model.
    label->bindItemModel();
    label->updateModifiedAppearance();
    bindLabelHandlers(nullptr, nullptr);
    label->labelWasClicked = nullptr;
    label->globalOverrideWasClicked = nullptr;
    bindRowView(nullptr, nullptr);
    setPaddings(model->topPadding, model->bottomPadding);
    // The state is cleared before subscribing, so a pair delivered during the subscription is not
    // overwritten. A model without a collection keeps the blank label and the disabled extra
    // buttons.
    hasItems_ = false;
    label->setText(QString());
    if (auto collection = model->collection()) {
        bindings_->add(TNZelvoExtensionsUI::observe(*this, collection->currentItemIndexPublisher.eraseToAnyPublisher(),
            [this](const TNZelvoIL::DataCollection::IndexAndCount& pair) { updateItemCount(pair.index, pair.count); }));
    }
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) { updateExtraButtons(); }));
    // Brings the buttons up to date even if no index has arrived, since the new model may differ
    // in its enabled state.
    updateExtraButtons();
}

// Static items

HeadingVC::HeadingVC(QWidget* parent)
    : InspectorItemVC(parent)
    , text_(new QLabel)
{
    text_->setFont(systemFont(11, true));
    text_->setTextFormat(Qt::PlainText);
    layoutLabelAndContent(text_, TrailingInset::on, LabelAlignment::top);
    // The heading is the row's content, so the usual label at the side is hidden.
    label->hide();
}

HeadingVC::~HeadingVC() = default;

void HeadingVC::configure(const std::shared_ptr<HeadingContextModel>& newModel, RowEnvironment&)
{
    // A heading is read once per configure() and observes nothing; a changed title appears at the
    // next call.
    model = newModel;
    bindRowView(nullptr, nullptr);
    setPaddings(model->topPadding, model->bottomPadding);
    text_->setText(QString::fromStdString(model->title()));
}

namespace {

/// The information text's look, shared by the row and its measurer.
void setUpInformationText(QLabel& text)
{
    text.setFont(systemFont(11));
    text.setTextFormat(Qt::PlainText);
    // Wrapping is what makes the height depend on the width, which measure() relies on.
    text.setWordWrap(true);
    text.setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}

InformationVC::InformationVC(QWidget* parent)
    : InspectorItemVC(parent)
    , text_(new QLabel)
{
    setUpInformationText(*text_);
    layoutLabelAndContent(text_, TrailingInset::on, LabelAlignment::top);
    label->hide();
}

InformationVC::~InformationVC() = default;

double InformationVC::measure(const std::string& text, double width)
{
    // The label's own wrapping rule, so the row is exactly as tall as its label needs at that width.
    QLabel label;
    setUpInformationText(label);
    label.setText(QString::fromStdString(text));
    // The width is cut to whole pixels, not rounded, so the text is never measured wider than the
    // space given: 200.7 becomes 200. A negative width becomes 0.
    return label.heightForWidth(int(std::floor(std::max(0.0, width))));
}

int InformationVC::contentWidthFor(int rowWidth) const
{
    // Takes off the width the model class reserves beside the text, and stays at 0 in rows
    // narrower than that.
    return std::max(0, rowWidth - int(InformationContextModel::reservedWidth));
}

void InformationVC::configure(const std::shared_ptr<InformationContextModel>& newModel, RowEnvironment&)
{
    model = newModel;
    bindRowView(nullptr, nullptr);
    setPaddings(model->topPadding, model->bottomPadding);
    // Starting from the label's own palette changes the text colour and keeps the other roles.
    QPalette colours = text_->palette();
    colours.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(palette()));
    text_->setPalette(colours);
    text_->setText(QString::fromStdString(model->value()));
}

DividerVC::DividerVC(QWidget* parent)
    : InspectorItemVC(parent)
{
    label->hide();
}

void DividerVC::configure(const std::shared_ptr<DividerContextModel>& newModel, RowEnvironment&)
{
    model = newModel;
    bindRowView(nullptr, nullptr);
    setPaddings(model->topPadding, model->bottomPadding);
    // The line's position comes from the top padding, which may just have changed.
    update();
}

void DividerVC::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the line lies on top of the row's own drawing.
    InspectorItemVC::paintEvent(event);
    QPainter painter(this);
    QColor line = TNZelvoExtensionsUI::secondaryLabelColor(palette());
    line.setAlphaF(0.2);
    const int y = int(topPadding());
    // The line is one pixel high and runs from the label's left edge to the trailing inset. In a
    // row too narrow for both, the width is held at 0.
    painter.fillRect(QRect(labelX, y, std::max(0, width() - labelX - trailingInset), 1), line);
}

DetailVC::DetailVC(QWidget* parent)
    : InspectorItemVC(parent)
    , disclosure_(new QToolButton)
    , bindings_(std::make_unique<Bindings>())
{
    disclosure_->setAutoRaise(true);
    disclosure_->setCheckable(true);
    disclosure_->setFixedSize(13, 13);
    layoutLabelAndContent(disclosure_, TrailingInset::off);
    label->hide();
    // clicked does not fire for setChecked(), so showValue() cannot write the state back to the
    // model.
    connect(disclosure_, &QToolButton::clicked, this, [this](bool open) {
        // The host stores the state on the nodes; the button keeps the user's choice meanwhile.
        disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        if (model)
            model->setValue(open);
    });
}

DetailVC::~DetailVC() = default;

void DetailVC::showValue()
{
    // Without a model the row shows as closed.
    const bool open = model && model->value();
    // Keeps setChecked() from emitting toggled while the model's state is merely displayed.
    QSignalBlocker blocker(disclosure_);
    disclosure_->setChecked(open);
    disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

void DetailVC::configure(const std::shared_ptr<DetailContextModel>& newModel, RowEnvironment&)
{
    model = newModel;
    bindRowView(nullptr, nullptr);
    setPaddings(model->topPadding, model->bottomPadding);
    showValue();
}

}
