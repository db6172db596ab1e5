/*
 * Edits one font style: its name, its size and an optional line height, each number offered as a
 * slider, a stepper and a text field. Every control writes into the shared FontStyle; the style's
 * notice then queues a refresh that sets all controls from the style, which keeps the three views
 * of a number in step. FontStyleForm supplies the range, the slider scale and the conversions
 * between numbers and text. The page class looks up the selected style by id and wraps the form in
 * a detail widget.
 */
#include "TNTailwindUI/FontStyleEditorView.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/FontStyleForm.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <TNZelvoExtensionsUI/Stepper.h>
#include <TNZelvoExtensionsUI/Switch.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace TNTailwindUI {

using TNTailwind::FontStyleForm;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("FontStyleEditor", text); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Writes a text into a field unless the user is editing it there, so typing keeps its cursor.
void showText(QLineEdit& field, const QString& text)
{
    if (field.hasFocus() || field.text() == text)
        return;
    field.setText(text);
}

// Plain pointers for wiring the controls up. The row widget is the parent of the other three and
// deletes them with itself.
struct NumberRow {
    QWidget* row;
    QSlider* slider;
    TNZelvoExtensionsUI::Stepper* stepper;
    QLineEdit* field;
};

// A slider labelled by the form, a stepper, the value's field 60 wide and "rem" 80 wide.
NumberRow numberRow(const QString& label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, row);
    // QSlider knows only whole numbers, so the range is given in slider positions and not in the
    // values themselves. The handlers that read the slider divide by sliderScale to get back to a
    // value.
    slider->setRange(FontStyleForm::sliderPosition(FontStyleForm::minimum), FontStyleForm::sliderPosition(FontStyleForm::maximum));
    slider->setAccessibleName(label);
    layout->addWidget(slider, 1);
    // The stepper works on the values directly, with the same limits as the slider.
    auto* stepper = new TNZelvoExtensionsUI::Stepper(FontStyleForm::minimum, FontStyleForm::maximum, FontStyleForm::step, row);
    layout->addWidget(stepper);
    auto* field = new QLineEdit(row);
    field->setFixedWidth(60);
    field->setAccessibleName(label);
    layout->addWidget(field);
    auto* unit = new QLabel(localized("rem"), row);
    unit->setFixedWidth(80);
    unit->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(unit);
    return { row, slider, stepper, field };
}

}

// MARK: - The form

FontStyleView::FontStyleView(std::shared_ptr<TNTailwind::FontStyle> style, QWidget* parent)
    : QWidget(parent)
    , style_(std::move(style))
    , name_(new QLineEdit(this))
{
    // The rows are built first, then the signals are connected, and refresh() fills in the values
    // last.
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    name_->setFixedWidth(150);
    name_->setAccessibleName(localized("Name"));
    form->addRow(localized("Name"), name_);

    auto size = numberRow(localized("Size"), this);
    sizeSlider_ = size.slider;
    sizeStepper_ = size.stepper;
    sizeField_ = size.field;
    form->addRow(localized("Size"), size.row);

    // The switch stands for whether the style has a line height at all; it has no stored setting
    // of its own.
    advanced_ = new TNZelvoExtensionsUI::Switch(this);
    advanced_->setCheckable(true);
    advanced_->setAccessibleName(localized("Advanced Settings"));
    form->addRow(localized("Advanced Settings"), advanced_);

    auto lineHeight = numberRow(localized("Line Height"), this);
    // The row widget is kept as well as its controls, because refresh() hides and shows the form
    // row through it.
    lineHeightRow_ = lineHeight.row;
    lineHeightSlider_ = lineHeight.slider;
    lineHeightStepper_ = lineHeight.stepper;
    lineHeightField_ = lineHeight.field;
    form->addRow(localized("Line Height"), lineHeightRow_);

    // User actions only: values shown by refresh() are set with the signals blocked.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { style_->name = text.toStdString(); });
    // valueChanged also fires for setValue(), unlike the textEdited and clicked signals used here,
    // so refresh() must block it. The division is done in double to keep the fraction.
    connect(sizeSlider_, &QSlider::valueChanged, this, [this](int position) { style_->fontSize = double(position) / FontStyleForm::sliderScale; });
    sizeStepper_->onStep = [this](double value) { style_->fontSize = value; };
    // Each keystroke is offered to the style, even while the number is half typed. The slider and
    // stepper follow, and the focused field keeps the text as typed.
    connect(sizeField_, &QLineEdit::textEdited, this, [this](const QString& text) { FontStyleForm::setSizeText(*style_, text.toStdString()); });
    // clicked reports the user's own toggling and not setChecked(), so showing a style does not
    // switch its line height on or off.
    connect(advanced_, &QAbstractButton::clicked, this, [this](bool on) { FontStyleForm::setAdvancedSettings(*style_, on); });
    connect(lineHeightSlider_, &QSlider::valueChanged, this,
        [this](int position) { style_->lineHeight = std::optional<double>(double(position) / FontStyleForm::sliderScale); });
    // Like the slider, the stepper stores an engaged optional, so the style has a line height from
    // then on.
    lineHeightStepper_->onStep = [this](double value) { style_->lineHeight = std::optional<double>(value); };
    connect(lineHeightField_, &QLineEdit::textEdited, this,
        [this](const QString& text) { FontStyleForm::setLineHeightText(*style_, text.toStdString()); });
    // Text that did not read as a number gives way to the style's value once editing ends.
    for (auto* field : { name_, sizeField_, lineHeightField_ })
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // Focus has to go first: after Enter the field would still hold it, and showText() in
            // refresh() would skip the very field that needs its text replaced.
            field->clearFocus();
            refresh();
        });

    // The notice leads to a queued refresh and not a direct one, so the values are read after the
    // code that raised it has finished.
    styleWillChange_ = style_->objectWillChange.sink([this] { scheduleRefresh(); });
    refresh();
}

// The callback holds a bare this, so it must not outlive the view.
FontStyleView::~FontStyleView() { styleWillChange_.cancel(); }

// The namespace is spelled out because the member of the same name hides the free function.
void FontStyleView::scheduleRefresh() { TNTailwindUI::scheduleRefresh(this, refreshPending_, [this] { refresh(); }); }

void FontStyleView::refresh()
{
    // The flag is cleared before any work, so a change that arrives during the refresh can ask for
    // another.
    refreshPending_ = false;
    showText(*name_, fromStd(style_->name.value()));
    const double size = style_->fontSize.value();
    {
        // Without the blocker, showing a style would change it. A size above the maximum is cut to
        // the slider's range, and a size between two positions becomes a whole position; the
        // handler would store that coarser value in the style.
        QSignalBlocker blocker(sizeSlider_);
        sizeSlider_->setValue(FontStyleForm::sliderPosition(size));
    }
    sizeStepper_->setValue(size);
    // The exact size appears here as text, even where the slider can show only a nearby position.
    showText(*sizeField_, fromStd(FontStyleForm::numberText(size)));

    // An empty optional means that the advanced settings are off.
    const bool hasLineHeight = style_->lineHeight.value().has_value();
    {
        QSignalBlocker blocker(advanced_);
        advanced_->setChecked(hasLineHeight);
    }
    // The hidden row is filled too, so it already shows a fitting number when the user turns the
    // advanced settings on.
    const double lineHeight = FontStyleForm::shownLineHeight(*style_);
    {
        QSignalBlocker blocker(lineHeightSlider_);
        // Blocked for a stronger reason than the size: the handler stores a line height, so an
        // unblocked call could give one to a style that has none and so turn its advanced settings
        // on.
        lineHeightSlider_->setValue(FontStyleForm::sliderPosition(lineHeight));
    }
    lineHeightStepper_->setValue(lineHeight);
    showText(*lineHeightField_, fromStd(FontStyleForm::numberText(lineHeight)));
    // Hiding the form row takes its label along, which hiding the row widget alone would not make
    // plain. The cast gives null if the layout is not a form.
    if (auto* form = qobject_cast<QFormLayout*>(layout()))
        form->setRowVisible(lineHeightRow_, hasLineHeight);
}

// MARK: - The page

FontStyleEditorView::FontStyleEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    QWidget* parent)
    : ThemeItemPageView(std::move(theme), std::move(model), TNTailwind::ThemeItemPage::fontStyles, parent)
{
    // Done here and not in the base constructor, where virtual calls would not yet reach the
    // overrides below.
    refresh();
}

std::string FontStyleEditorView::selectedId() const
{
    auto style = model()->selectedFontStyle.value();
    return style ? style->id : std::string();
}

void FontStyleEditorView::select(const std::string& id)
{
    // Own styles come before base ones and only the first match is kept, so an own style wins over
    // a base style with the same id. Without a match the selection becomes null.
    std::shared_ptr<TNTailwind::FontStyle> found;
    for (const auto& list : { theme()->fontStyles.value(), theme()->baseFontStyles.value() })
        for (const auto& style : list)
            if (!found && style->id == id)
                found = style;
    model()->selectedFontStyle = found;
}

// Compares by object and not by id: edits to the style leave the key as it is, and no selection
// gives null.
const void* FontStyleEditorView::detailKey() const { return model()->selectedFontStyle.value().get(); }

QWidget* FontStyleEditorView::makeDetail(QWidget*& content)
{
    auto style = model()->selectedFontStyle.value();
    if (!style)
        return nullptr;
    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    // The column has no margins, so the divider runs from edge to edge; only the form is inset.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    form_ = new FontStyleView(style, detail);
    form_->setContentsMargins(20, 20, 20, 20);
    column->addWidget(form_);
    column->addWidget(new Divider(detail));
    column->addStretch(1);
    // The content is the form alone, while the returned widget also holds the divider and the
    // stretch that keeps both at the top.
    content = form_;
    return detail;
}

}
