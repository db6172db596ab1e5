/*
 * Builds the typography page: a name field, a segmented choice of text style, and below it a pane
 * for one text style or for list settings. Shared typography and theme objects hold the values;
 * handlers on user signals write into them, their change notices schedule a refresh, and refresh
 * copies the values back into the widgets. The chosen style lives in the model, so a click on a
 * segment changes the pane only by way of that refresh. Combo positions and segment ids double as
 * list indexes or enum values, so the order of those lists matters.
 */
#include "TNTailwindUI/TypographyEditorView.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/InspectorColorView.h"
#include "TNTailwindUI/ThemeItemListView.h"
#include "TNTailwindUI/TypographySpacingView.h"

#include <TNTailwind/ZelvoTheme.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TNTailwindUI {

namespace Rules = TNTailwind::TypographyEditor;
using Rules::PickerItem;
using Rules::SliderField;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("TypographyEditor", text); }

QString fromStd(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Shrinks the font by two points from its present size, with a floor of 6: 13 becomes 11, while 7
// would give 5 and becomes 6. A font set in pixels reports a point size of -1 and so lands on 6
// too.
void makeSmall(QWidget& widget)
{
    QFont font = widget.font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
    widget.setFont(font);
}

// Lays out a 90 wide label, a frame of exactly controlWidth and a stretch that takes what is left.
// The control is reparented into the frame, so callers can create it without a parent; if it is
// narrower than the frame, alignment places it, centred by default.
QWidget* row(QWidget* parent, const QString& title, QWidget* control, int controlWidth, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TypographyLabel(title, line));
    auto* frame = new QWidget(line);
    frame->setFixedWidth(controlWidth);
    auto* inner = new QHBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    control->setParent(frame);
    inner->addWidget(control, 0, alignment);
    layout->addWidget(frame);
    layout->addStretch(1);
    return line;
}

// A separator takes up a position in the combo just as its item does in the vector, so combo index
// and item index stay equal; the activated handlers count on that. The current row does not
// survive clear, so it has to be set again afterwards.
void fill(QComboBox& picker, const std::vector<PickerItem>& items)
{
    picker.clear();
    for (const auto& item : items) {
        if (item.divider)
            picker.insertSeparator(picker.count());
        else
            picker.addItem(fromStd(item.title));
    }
}

// A segmented row: checkable buttons of one exclusive group, side by side with no space between.
QWidget* segments(QWidget* parent, QButtonGroup* group, const std::vector<QAbstractButton*>& buttons, int width)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int id = 0;
    for (auto* button : buttons) {
        button->setParent(box);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Ids run from 0 in the order of the vector. The idClicked handlers and check use them as
        // indexes or enum values, so a button inserted in the middle shifts the meaning of those
        // after it.
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    box->setFixedWidth(width);
    return box;
}

// Shows a choice without acting as a click: setChecked does not emit idClicked, so no handler
// writes back to the style. An id that belongs to no button, such as -1, clears the whole group.
void check(QButtonGroup& group, int id)
{
    if (auto* button = group.button(id)) {
        if (!button->isChecked())
            button->setChecked(true);
        return;
    }
    // None of the segments: an exclusive group cannot uncheck its last button without this.
    group.setExclusive(false);
    for (auto* button : group.buttons())
        button->setChecked(false);
    group.setExclusive(true);
}

InspectorColorViewWithChooser* makeColorView(std::shared_ptr<TNTailwind::InspectorColorModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme,
    QWidget* parent)
{
    auto* view = new InspectorColorViewWithChooser(std::move(model), std::move(theme), nullptr, parent);
    view->setFixedHeight(28);
    return view;
}

QGroupBox* group(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    return box;
}

}

// MARK: - Label

TypographyLabel::TypographyLabel(const QString& title, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(title);
    setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    setContentsMargins(0, 0, 10, 0);
    setFixedWidth(90);
}

// MARK: - Text style pane

TypographyStyle::TypographyStyle(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TypographyStyle> style,
    int columnWidth, int mainControlWidth, int linkTitleWidth, int linkColumnWidth, QWidget* parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , style_(std::move(style))
    , manager_(std::make_unique<TNTailwind::ColorManager>())
    , italic_(new QCheckBox(localized("Italic")))
    , underline_(new QCheckBox(localized("Underline")))
    , alignment_(new QButtonGroup(this))
    , transform_(new QComboBox)
    , family_(new QComboBox)
    , size_(new QComboBox)
{
    // The color and margin views below take their models from the manager once, in this
    // constructor, and setStyle hands them no new ones. The style is bound before those views are
    // built.
    manager_->bind(theme_, style_);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(15);
    column->addLayout(top);

    // Style rows. Switches and pickers carry their title as their label; the row title is the shown one.
    auto* styleBox = group(localized("Style"), this);
    styleBox->setFixedWidth(columnWidth + 20); // the column, then its padding
    auto* rows = new QVBoxLayout(styleBox);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(10);
    // The name has to be copied before the text is cleared, or the switch would be left with an
    // empty accessible name.
    for (auto* toggle : { italic_, underline_ }) {
        toggle->setAccessibleName(toggle->text());
        toggle->setText({});
    }
    rows->addWidget(row(styleBox, localized("Italic"), italic_, mainControlWidth, Qt::AlignLeading));
    rows->addWidget(row(styleBox, localized("Underline"), underline_, mainControlWidth, Qt::AlignLeading));
    std::vector<QAbstractButton*> alignmentButtons;
    for (const auto& item : Rules::alignmentItems()) {
        auto* button = new QToolButton;
        button->setIcon(symbolIcon(item.title));
        button->setAccessibleName(fromStd(item.title));
        alignmentButtons.push_back(button);
    }
    auto* alignmentRow = segments(styleBox, alignment_, alignmentButtons, mainControlWidth);
    alignmentRow->setAccessibleName(localized("Alignment"));
    rows->addWidget(row(styleBox, localized("Alignment"), alignmentRow, mainControlWidth));
    fill(*transform_, Rules::transformItems());
    transform_->setAccessibleName(localized("Transform"));
    transform_->setFixedWidth(mainControlWidth);
    rows->addWidget(row(styleBox, localized("Transform"), transform_, mainControlWidth));
    family_->setAccessibleName(localized("Font Family"));
    family_->setFixedWidth(mainControlWidth);
    rows->addWidget(row(styleBox, localized("Font Family"), family_, mainControlWidth));
    size_->setAccessibleName(localized("Font Size"));
    size_->setFixedWidth(mainControlWidth);
    rows->addWidget(row(styleBox, localized("Font Size"), size_, mainControlWidth));
    // The numeric value of SliderField indexes these titles as well as sliders_, values_ and the
    // stored array in refresh. Line height, letter spacing and weight must therefore keep the
    // values 0, 1 and 2, or titles, sliders and numbers no longer match.
    const std::array<const char*, 3> sliderTitles { "Line Height", "Letter Spacing", "Weight" };
    for (auto field : { SliderField::lineHeight, SliderField::letterSpacing, SliderField::fontWeight }) {
        auto* control = new QWidget;
        auto* layout = new QHBoxLayout(control);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* slider = new QSlider(Qt::Horizontal, control);
        const auto range = Rules::sliderRange(field);
        slider->setRange(range.minimum, range.maximum);
        slider->setPageStep(1);
        layout->addWidget(slider, 1);
        auto* value = new QLabel(control);
        value->setTextFormat(Qt::PlainText);
        value->setFixedWidth(45);
        layout->addWidget(value);
        control->setFixedWidth(mainControlWidth);
        sliders_[std::size_t(field)] = slider;
        values_[std::size_t(field)] = value;
        rows->addWidget(row(styleBox, localized(sliderTitles[std::size_t(field)]), control, mainControlWidth));
        // Only the user's moves write: loading sets the position without an action.
        connect(slider, &QSlider::actionTriggered, this, [this, slider, field](int) {
            // During actionTriggered the slider has its new position but value() still holds the
            // old one, so sliderPosition is read. sliderValue turns the position into the field's
            // number and storedValue into what the style keeps.
            const auto stored = Rules::storedValue(field, Rules::sliderValue(field, slider->sliderPosition()));
            switch (field) {
            case SliderField::lineHeight:
                style_->lineHeight = stored;
                break;
            case SliderField::letterSpacing:
                style_->letterSpacing = stored;
                break;
            case SliderField::fontWeight:
                style_->fontWeight = stored;
                break;
            }
            values_[std::size_t(field)]->setText(fromStd(Rules::valueText(field, stored)));
        });
    }
    rows->addStretch(1);
    top->addWidget(styleBox, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    auto* colorBox = group(localized("Color"), this);
    colorBox->setFixedWidth(columnWidth + 20); // the column, then its padding
    auto* colorColumn = new QVBoxLayout(colorBox);
    colorColumn->setContentsMargins(10, 10, 10, 10);
    colorColumn->setSpacing(4);
    colorColumn->addWidget(new QLabel(localized("Light Color"), colorBox));
    colors_[0] = makeColorView(manager_->colorModel, theme_, colorBox);
    colorColumn->addWidget(colors_[0]);
    auto* dark = new QLabel(localized("Dark Color"), colorBox);
    dark->setContentsMargins(0, 10, 0, 0);
    colorColumn->addWidget(dark);
    colors_[1] = makeColorView(manager_->colorModelDark, theme_, colorBox);
    colorColumn->addWidget(colors_[1]);
    right->addWidget(colorBox, 0, Qt::AlignTop);
    auto* marginBox = group(localized("Margins"), this);
    marginBox->setFixedWidth(columnWidth + 20); // the column, then its padding
    auto* marginColumn = new QVBoxLayout(marginBox);
    marginColumn->setContentsMargins(10, 10, 10, 10);
    marginColumn->setSpacing(0);
    margin_ = new Typography::SpacingView(manager_->marginModel, nullptr, marginBox, { 110, 65 }, { 0, 0 });
    marginColumn->addStretch(1);
    marginColumn->addWidget(margin_);
    marginColumn->addStretch(1);
    right->addWidget(marginBox, 0, Qt::AlignTop);
    top->addLayout(right);
    top->addStretch(1);

    auto* linkBox = group(localized("Link Style"), this);
    auto* grid = new QGridLayout(linkBox);
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, linkTitleWidth);
    const std::array<const char*, 3> states { "Normal", "Hover", "Visited" };
    for (int state = 0; state < 3; ++state) {
        auto* title = new QLabel(localized(states[std::size_t(state)]), linkBox);
        title->setFixedWidth(linkColumnWidth);
        grid->addWidget(title, 0, state + 1, Qt::AlignLeading);
    }
    // The light models come first, then the dark ones, each as normal, hover, visited. The grid
    // position follows from the index: for i = 4, row 1 + 4 / 3 = 2 and column 1 + 4 % 3 = 2, the
    // dark hover color.
    const std::array<std::shared_ptr<TNTailwind::InspectorColorModel>, 6> linkModels { manager_->linkColorModel,
        manager_->linkColorModelHover, manager_->linkColorModelVisited, manager_->linkColorModelDark, manager_->linkColorModelHoverDark,
        manager_->linkColorModelVisitedDark };
    auto* light = new TypographyLabel(localized("Light"), linkBox);
    light->setFixedWidth(linkTitleWidth);
    grid->addWidget(light, 1, 0);
    auto* darkTitle = new TypographyLabel(localized("Dark"), linkBox);
    darkTitle->setFixedWidth(linkTitleWidth);
    grid->addWidget(darkTitle, 2, 0);
    for (int i = 0; i < 6; ++i) {
        auto* view = makeColorView(linkModels[std::size_t(i)], theme_, linkBox);
        view->setFixedWidth(linkColumnWidth);
        linkColors_[std::size_t(i)] = view;
        grid->addWidget(view, 1 + i / 3, 1 + i % 3, Qt::AlignCenter);
    }
    auto* underlineTitle = new TypographyLabel(localized("Underline"), linkBox);
    underlineTitle->setFixedWidth(linkTitleWidth);
    grid->addWidget(underlineTitle, 3, 0);
    for (int state = 0; state < 3; ++state) {
        auto* toggle = new QCheckBox(linkBox);
        toggle->setAccessibleName(localized("Underline"));
        toggle->setFixedWidth(linkColumnWidth);
        linkUnderlines_[std::size_t(state)] = toggle;
        grid->addWidget(toggle, 3, state + 1, Qt::AlignLeading);
        connect(toggle, &QCheckBox::clicked, this, [this, state](bool on) {
            auto& field = state == 0 ? style_->linkUnderline : state == 1 ? style_->linkUnderlineHover : style_->linkUnderlineVisited;
            field = on;
        });
    }
    // Columns 0 to 3 are in use; the empty column 4 takes the spare width, so the titles and color
    // views stay together on the leading side.
    grid->setColumnStretch(4, 1);
    column->addWidget(linkBox);
    column->addStretch(1);

    // setChecked does not emit clicked, so refresh cannot write through these handlers. The field
    // can be unset, which shows as unchecked; the first click then stores true and the next one
    // false, not unset.
    connect(italic_, &QCheckBox::clicked, this, [this](bool on) { style_->italic = on; });
    connect(underline_, &QCheckBox::clicked, this, [this](bool on) { style_->underline = on; });
    connect(alignment_, &QButtonGroup::idClicked, this, [this](int id) {
        const auto& items = Rules::alignmentItems();
        if (id >= 0 && std::size_t(id) < items.size())
            style_->alignment = items[std::size_t(id)].value;
    });
    connect(transform_, &QComboBox::activated, this, [this](int index) {
        const auto& items = Rules::transformItems();
        if (index >= 0 && std::size_t(index) < items.size())
            style_->transform = items[std::size_t(index)].value;
    });
    // The index refers to familyItems_, the list last put into the combo, not to a fresh one from
    // the theme, so a theme change between filling and choosing cannot shift the meaning of a row.
    // Dividers are no choice and are passed over.
    connect(family_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < familyItems_.size() && !familyItems_[std::size_t(index)].divider)
            style_->fontFamily = familyItems_[std::size_t(index)].value;
    });
    connect(size_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < sizeItems_.size() && !sizeItems_[std::size_t(index)].divider)
            style_->fontSize = sizeItems_[std::size_t(index)].value;
    });

    themeWillChange_ = theme_->objectWillChange.sink([this] { scheduleRefresh(); });
    follow();
    refresh();
}

TypographyStyle::~TypographyStyle()
{
    // Both sinks capture this, and the style and theme are shared objects that can outlive the
    // pane; cancelling stops them from calling a destroyed widget.
    styleWillChange_.cancel();
    themeWillChange_.cancel();
}

QAbstractButton* TypographyStyle::alignmentSegment(int index) const { return alignment_->button(index); }

void TypographyStyle::follow()
{
    styleWillChange_ = style_->objectWillChange.sink([this] { scheduleRefresh(); });
}

void TypographyStyle::setStyle(std::shared_ptr<TNTailwind::TypographyStyle> style)
{
    // Null is ignored, not shown as an empty pane, because the handlers and refresh dereference
    // style_ without a test. The style already shown is ignored too, which lets
    // TypographyView::refresh call this on each pass.
    if (!style || style == style_)
        return;
    const bool other = !(*style == *style_);
    style_ = std::move(style);
    if (other)
        manager_->bind(theme_, style_);
    follow();
    refresh();
}

void TypographyStyle::scheduleRefresh() { TNTailwindUI::scheduleRefresh(this, refreshPending_, [this] { refresh(); }); }

// Rebuilds a combo only when its items differ from the ones last put in. A theme notice can come
// from an unrelated edit, and clear would then needlessly drop the selection and the rows of an
// open popup.
void TypographyStyle::refillFonts()
{
    auto families = Rules::fontFamilyItems(*theme_);
    if (families != familyItems_) {
        familyItems_ = std::move(families);
        fill(*family_, familyItems_);
    }
    auto sizes = Rules::fontSizeItems(*theme_);
    if (sizes != sizeItems_) {
        sizeItems_ = std::move(sizes);
        fill(*size_, sizeItems_);
    }
}

void TypographyStyle::refresh()
{
    refreshPending_ = false;
    // Showing a value never writes it: the write-backs hang on user signals only.
    refillFonts();
    italic_->setChecked(style_->italic.value().value_or(false));
    underline_->setChecked(style_->underline.value().value_or(false));
    check(*alignment_, Rules::pickerIndex(Rules::alignmentItems(), style_->alignment.value()));
    transform_->setCurrentIndex(Rules::pickerIndex(Rules::transformItems(), style_->transform.value()));
    // pickerIndex searches the same lists the combos were just filled from, which is why
    // refillFonts comes first; a refill also loses the current row, and this restores it.
    family_->setCurrentIndex(Rules::pickerIndex(familyItems_, style_->fontFamily.value()));
    size_->setCurrentIndex(Rules::pickerIndex(sizeItems_, style_->fontSize.value()));
    const std::array<std::optional<double>, 3> stored { style_->lineHeight.value(), style_->letterSpacing.value(), style_->fontWeight.value() };
    for (auto field : { SliderField::lineHeight, SliderField::letterSpacing, SliderField::fontWeight }) {
        auto* slider = sliders_[std::size_t(field)];
        // While the user holds the handle, the slider keeps its position: the stored value
        // converted back could land elsewhere and pull the handle away. The number beside it still
        // follows the style.
        if (!slider->isSliderDown())
            slider->setValue(Rules::sliderPosition(field, stored[std::size_t(field)]));
        values_[std::size_t(field)]->setText(fromStd(Rules::valueText(field, stored[std::size_t(field)])));
    }
    linkUnderlines_[0]->setChecked(style_->linkUnderline.value().value_or(false));
    linkUnderlines_[1]->setChecked(style_->linkUnderlineHover.value().value_or(false));
    linkUnderlines_[2]->setChecked(style_->linkUnderlineVisited.value().value_or(false));
}

// MARK: - List settings pane

TypographyListStyle::TypographyListStyle(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TypographyListStyle> listStyle,
    int columnWidth, int mainControlWidth, QWidget* parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , unordered_(new QComboBox)
    , ordered_(new QComboBox)
    , position_(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto* markers = new QHBoxLayout;
    markers->setSpacing(15);
    column->addLayout(markers);
    const std::array<std::pair<const char*, QComboBox*>, 2> pickers { std::pair { "Unordered", unordered_ }, std::pair { "Ordered", ordered_ } };
    const std::array<const std::vector<std::string>*, 2> titles { &Rules::unorderedTypeTitles(), &Rules::orderedTypeTitles() };
    for (std::size_t i = 0; i < 2; ++i) {
        auto* box = group(localized(pickers[i].first), this);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(10, 10, 10, 10);
        auto* picker = pickers[i].second;
        for (const auto& title : *titles[i])
            picker->addItem(localized(title.c_str()));
        picker->setAccessibleName(i == 0 ? localized("Unordered Type") : localized("Ordered Type"));
        picker->setFixedWidth(mainControlWidth);
        inner->addWidget(row(box, localized("Marker"), picker, mainControlWidth));
        inner->addStretch(1);
        box->setFixedWidth(columnWidth + 20); // the column, then its padding
        markers->addWidget(box, 0, Qt::AlignTop);
    }
    markers->addStretch(1);

    auto* layoutBox = group(localized("Layout"), this);
    auto* inner = new QVBoxLayout(layoutBox);
    inner->setContentsMargins(15, 15, 15, 15);
    inner->setSpacing(10);
    std::vector<QAbstractButton*> buttons;
    for (const auto& title : Rules::markerPositionTitles())
        buttons.push_back(new QPushButton(localized(title.c_str())));
    auto* positionRow = segments(layoutBox, position_, buttons, 160);
    positionRow->setAccessibleName(localized("Position"));
    inner->addWidget(row(layoutBox, localized("Position"), positionRow, 280, Qt::AlignLeading));
    auto* divider = new QFrame(layoutBox);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setContentsMargins(0, 5, 0, 5);
    inner->addWidget(divider);
    // The view takes the spacing model from wiring_ before a list has been wired here;
    // setListStyle does that at the end of the constructor. It is created without a parent, and
    // row gives it one.
    spacing_ = new Typography::SpacingView(wiring_.spacingModel, nullptr, nullptr, { 110, 65 }, { 0, 0 });
    inner->addWidget(row(layoutBox, localized("Spacing"), spacing_, 280, Qt::AlignLeading));
    column->addWidget(layoutBox);
    column->addStretch(1);

    // The row index is cast straight to the enum, and refresh casts the enum back to a row, so the
    // titles must stand in the numeric order of UnorderedType; the same holds for OrderedType and
    // MarkerPosition. The list is fetched from wiring_ at each signal, so the handler keeps
    // working after setListStyle switches to another one.
    connect(unordered_, &QComboBox::activated, this, [this](int index) {
        if (auto list = wiring_.listStyle(); list && index >= 0)
            list->unorderedType = TNTailwind::TypographyListStyle::UnorderedType(index);
    });
    connect(ordered_, &QComboBox::activated, this, [this](int index) {
        if (auto list = wiring_.listStyle(); list && index >= 0)
            list->orderedType = TNTailwind::TypographyListStyle::OrderedType(index);
    });
    connect(position_, &QButtonGroup::idClicked, this, [this](int id) {
        if (auto list = wiring_.listStyle(); list && id >= 0)
            list->markerPosition = TNTailwind::TypographyListStyle::MarkerPosition(id);
    });

    setListStyle(std::move(listStyle));
}

TypographyListStyle::~TypographyListStyle() { willChange_.cancel(); }

QAbstractButton* TypographyListStyle::positionSegment(int index) const { return position_->button(index); }

void TypographyListStyle::setListStyle(std::shared_ptr<TNTailwind::TypographyListStyle> listStyle)
{
    // A null list or the one already wired is ignored, so TypographyView::refresh can pass its
    // list on each run without wiring again. For a new list, wiring comes before refresh, which
    // reads it back through wiring_.
    if (!listStyle || listStyle == wiring_.listStyle())
        return;
    wiring_.wire(theme_, listStyle);
    willChange_ = listStyle->objectWillChange.sink([this] { scheduleRefresh(); });
    refresh();
}

void TypographyListStyle::scheduleRefresh() { TNTailwindUI::scheduleRefresh(this, refreshPending_, [this] { refresh(); }); }

void TypographyListStyle::refresh()
{
    refreshPending_ = false;
    const auto& list = wiring_.listStyle();
    if (!list)
        return;
    unordered_->setCurrentIndex(int(list->unorderedType.value()));
    ordered_->setCurrentIndex(int(list->orderedType.value()));
    check(*position_, int(list->markerPosition.value()));
}

// MARK: - Typography pane

TypographyView::TypographyView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    QWidget* parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , model_(std::move(model))
    , name_(new QLineEdit)
    , choices_(new QButtonGroup(this))
    , paneColumn_(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    name_->setAccessibleName(localized("Name"));
    name_->setFixedWidth(150);
    column->addWidget(row(this, localized("Name"), name_, 150, Qt::AlignLeading));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    std::vector<QAbstractButton*> buttons;
    for (auto choice : TNTailwind::TailwindEditorUIModel::allTypographyStyles)
        buttons.push_back(new QPushButton(localized(std::string(Rules::choiceTitle(choice)).c_str())));
    auto* picker = segments(this, choices_, buttons, 450);
    picker->setAccessibleName(localized("Text Style"));
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addStretch(1);
    pickerRow->addWidget(picker);
    pickerRow->addStretch(1);
    column->addLayout(pickerRow);
    paneColumn_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(paneColumn_, 1);
    for (auto* child : findChildren<QWidget*>())
        makeSmall(*child);

    // textEdited fires for typing but not for setText, so showing the name in refresh does not
    // write it back. typography_ is set by refresh once there is a selection.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (typography_)
            typography_->name = text.toStdString();
    });
    connect(choices_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && std::size_t(id) < TNTailwind::TailwindEditorUIModel::allTypographyStyles.size())
            model_->selectedTypographyStyle = TNTailwind::TailwindEditorUIModel::allTypographyStyles[std::size_t(id)];
    });
    modelWillChange_ = model_->objectWillChange.sink([this] { scheduleRefresh(); });
    refresh();
}

TypographyView::~TypographyView()
{
    modelWillChange_.cancel();
    typographyWillChange_.cancel();
}

// Takes the enum value as the button id, as refresh does, while the click handler goes through
// allTypographyStyles; the two agree only as long as that array lists the choices in numeric order
// from 0.
QAbstractButton* TypographyView::choiceSegment(StyleChoice choice) const { return choices_->button(int(choice)); }

void TypographyView::scheduleRefresh() { TNTailwindUI::scheduleRefresh(this, refreshPending_, [this] { refresh(); }); }

void TypographyView::refresh()
{
    refreshPending_ = false;
    auto typography = model_->selectedTypography.value();
    if (!typography)
        return; // the page takes this pane down
    if (typography != typography_) {
        typography_ = std::move(typography);
        typographyWillChange_ = typography_->objectWillChange.sink([this] { scheduleRefresh(); });
    }
    const QString name = QString::fromStdString(typography_->name.value());
    // A focused field keeps its text, since setText would move the cursor to the end while the
    // user types. Comparing first avoids resetting an unchanged field.
    if (name_->text() != name && !name_->hasFocus())
        name_->setText(name);
    const auto choice = model_->selectedTypographyStyle.value();
    check(*choices_, int(choice));

    if (choice == StyleChoice::list) {
        // The pane is deleted at once, which also takes it out of paneColumn_, and its guarded
        // pointer turns null, so a later switch back builds a new one.
        if (stylePane_)
            delete stylePane_.data();
        if (listPane_) {
            listPane_->setListStyle(typography_->list);
        } else {
            // Column 280 and control 180: a marker row needs 90 for its label plus 180, so 270 of
            // the 280. Each marker box adds 20 of padding and is 300 wide.
            listPane_ = new TypographyListStyle(theme_, typography_->list, 280, 180, this);
            // TypographyView already has margins of 20; the pane's own 20 would indent it twice.
            listPane_->layout()->setContentsMargins(0, 0, 0, 0);
            for (auto* child : listPane_->findChildren<QWidget*>())
                makeSmall(*child);
            paneColumn_->addWidget(listPane_);
        }
        return;
    }
    // One style pane while the choice moves among the text styles: its manager is rebound.
    if (listPane_)
        delete listPane_.data();
    auto style = Rules::styleOf(*typography_, choice);
    if (stylePane_) {
        stylePane_->setStyle(style);
    } else {
        // A style row takes 90 for the label and 160 for the control, 250 of the 260 column. In
        // the link grid the 80 wide titles and three columns of 150 come to 530, before spacing
        // and margins.
        stylePane_ = new TypographyStyle(theme_, style, 260, 160, 80, 150, this);
        stylePane_->layout()->setContentsMargins(0, 0, 0, 0);
        for (auto* child : stylePane_->findChildren<QWidget*>())
            makeSmall(*child);
        paneColumn_->addWidget(stylePane_);
    }
}

// MARK: - Page

TypographyEditorView::TypographyEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    QWidget* parent)
    : ThemeItemPageView(std::move(theme), std::move(model), TNTailwind::ThemeItemPage::typographies, parent)
{
    // The first refresh belongs here and not in the base constructor: while that runs, virtual
    // calls do not reach this class, so the selectedId, detailKey and makeDetail below would not
    // be used.
    refresh();
}

std::string TypographyEditorView::selectedId() const
{
    const auto& selected = model()->selectedTypography.value();
    return selected ? selected->id : std::string();
}

// Looks through the theme's own typographies first and then the base ones, so if both hold the
// same id the theme's own is chosen. An id found in neither leaves found null, which clears the
// selection and with it the detail pane.
void TypographyEditorView::select(const std::string& id)
{
    std::shared_ptr<TNTailwind::Typography> found;
    for (const auto& list : { theme()->typographies.value(), theme()->baseTypographies.value() }) {
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->id == id; });
        if (at != list.end()) {
            found = *at;
            break;
        }
    }
    model()->selectedTypography = found;
}

// Answers with the page's own address as a constant non-null key, so moving from one typography to
// another does not rebuild the pane. Clearing the selection gives null, which makes the page's
// refresh remove it.
const void* TypographyEditorView::detailKey() const
{
    // One pane for as long as some typography is selected: it follows the selection itself.
    return model()->selectedTypography.value() ? static_cast<const void*>(this) : nullptr;
}

QWidget* TypographyEditorView::makeDetail(QWidget*& content)
{
    pane_ = new TypographyView(theme(), model());
    // Naming the whole pane as content makes the page disable name, segments and style fields
    // together for a read-only typography. The pane has no parent yet; adding it to the detail
    // column gives it one.
    content = pane_;
    return pane_;
}

}
