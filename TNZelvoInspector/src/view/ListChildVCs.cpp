/*
 * Implements the small controls of a list row: button, checkbox, switch, text field, number field
 * and colour well, each with an optional line of text below. A common base owns the subtitle, the
 * enabled state and the subscriptions. Every setModel drops the old subscriptions before taking
 * the new model, then shows its value and subscribes again. User input is written to the model,
 * and showValue reads it back, so the control ends up displaying what the model holds.
 */
#include "TNZelvoInspector/view/ListChildVCs.h"

#include "Bindings.h"
#include "TNZelvoInspector/ButtonContextModel.h"
#include "TNZelvoInspector/ColorsContextModel.h"
#include "TNZelvoInspector/InputsContextModel.h"
#include "TNZelvoInspector/view/NumberText.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/ColorWell.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>
#include <TNZelvoExtensionsUI/Switch.h>
#include <TNZelvoFontAwesomeUI/FontAwesome.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace TNZelvoInspector {

namespace {

QString qText(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

void useIconFont(QWidget& widget, double size) { TNZelvoFontAwesomeUI::fontAwesome(widget, size); }

}

// Widening 0.1f to double gives 0.100000001490116, which seven digits turn back into 0.1. From
// eight integer digits on, the exponent form appears: 12345678 becomes 1.234568e+07.
QString numberFieldText(float value)
{
    // Seven significant digits hold every float's shortest decimal form closely enough for a field.
    return QString::number(double(value), 'g', 7);
}

// ListChildVC

ListChildVC::ListChildVC(QWidget* parent)
    : QWidget(parent)
    , bindings_(std::make_unique<Bindings>())
    , subtitle_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setAlignment(Qt::AlignTop);
    QFont small = QApplication::font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    subtitle_->setFont(small);
    subtitle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette colors = subtitle_->palette();
    colors.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(palette()));
    subtitle_->setPalette(colors);
    // Stays hidden until setSubtitle asks for it, so it takes no room in the layout.
    subtitle_->hide();
}

ListChildVC::~ListChildVC() = default;

// Must run before a model is replaced; otherwise changes in the old model would still refresh the
// control.
void ListChildVC::unbind() { bindings_->clear(); }

void ListChildVC::setSubtitle(const QString& text, bool keep)
{
    keepsSubtitle_ = keep;
    subtitle_->setText(text);
    subtitle_->setVisible(keep);
}

// Needs a non-null model and a finished subclass, since control() is supplied by the subclass. The
// setModel methods return before this for a null model, so the control then keeps its last enabled
// state.
void ListChildVC::bindEnabled(const std::shared_ptr<SubContextModel>& model)
{
    control()->setEnabled(model->enabled());
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledDidChange.eraseToAnyPublisher(), [this](bool enabled) {
        control()->setEnabled(enabled);
    }));
}

// ButtonVC

ButtonVC::ButtonVC(QWidget* parent)
    : ListChildVC(parent)
    , button_(new QPushButton(this))
{
    button_->setFixedHeight(20);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, button_, 0, Qt::AlignHCenter);
    layout()->addWidget(subtitleLabel());
    // Listens to clicked, which setChecked does not emit, so showing a value never writes it back
    // to the model.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (!model_)
            return;
        // A momentary button is an action: every click writes true.
        model_->setValue(model_->toggleable() ? button_->isChecked() : true);
        // Qt has already flipped a checkable button by now; reading the model back corrects it if
        // the model kept another value.
        showValue();
    });
}

QWidget* ButtonVC::control() const { return button_; }
std::shared_ptr<SubContextModel> ButtonVC::subModel() const { return model_; }

void ButtonVC::setModel(std::shared_ptr<ButtonContextModel> model)
{
    unbind();
    model_ = std::move(model);
    if (!model_)
        return;
    updateButton();
    bindEnabled(model_);
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model_->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
}

void ButtonVC::updateButton()
{
    if (!model_)
        return;
    // The font goes first, because the width below is measured with it.
    useIconFont(*button_, QApplication::font().pointSizeF());
    button_->setText(qText(model_->title()));
    // Text 40 wide gives a button of 56, while text 10 wide gets the minimum of 32.
    button_->setFixedWidth(std::max(32, button_->fontMetrics().horizontalAdvance(button_->text()) + 16));
    button_->setCheckable(model_->toggleable());
    const QString subtitle = qText(model_->subtitle());
    setSubtitle(subtitle, !subtitle.isEmpty());
    // Comes after setCheckable, because showValue does nothing for a button that cannot be
    // checked.
    showValue();
}

void ButtonVC::showValue()
{
    if (!model_ || !button_->isCheckable())
        return;
    // Keeps the toggled signal from reaching listeners when the change comes from the model rather
    // than the user.
    QSignalBlocker blocker(button_);
    button_->setChecked(model_->value());
}

// CheckboxVC

CheckboxVC::CheckboxVC(QWidget* parent)
    : ListChildVC(parent)
    , button_(new QCheckBox(this))
    , buttonFont_(QApplication::font())
{
    // The subtitle is not added to the layout here; the title is the checkbox's own text.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, button_, 0, Qt::AlignLeft);
    connect(button_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!model_)
            return;
        model_->setValue(checked);
        showValue();
    });
}

QWidget* CheckboxVC::control() const { return button_; }
std::shared_ptr<SubContextModel> CheckboxVC::subModel() const { return model_; }

void CheckboxVC::setModel(std::shared_ptr<ButtonContextModel> model)
{
    unbind();
    model_ = std::move(model);
    if (!model_)
        return;
    button_->setText(qText(model_->title()));
    // Chosen anew for each model, so a checkbox that showed an icon returns to its saved text font
    // when the next model has none.
    updateButtonFont();
    showValue();
    bindEnabled(model_);
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model_->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
}

void CheckboxVC::updateButtonFont()
{
    if (model_ && model_->icon() > 0)
        useIconFont(*button_, buttonFont_.pointSizeF());
    else
        button_->setFont(buttonFont_);
}

void CheckboxVC::showValue()
{
    QSignalBlocker blocker(button_);
    button_->setChecked(model_ && model_->value());
}

// SwitchVC

SwitchVC::SwitchVC(QWidget* parent)
    : ListChildVC(parent)
    , button_(new TNZelvoExtensionsUI::Switch(this))
{
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, button_, 0, Qt::AlignHCenter);
    layout()->addWidget(subtitleLabel());
    connect(button_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (!model_)
            return;
        model_->setValue(checked);
        showValue();
    });
}

QWidget* SwitchVC::control() const { return button_; }
std::shared_ptr<SubContextModel> SwitchVC::subModel() const { return model_; }

void SwitchVC::setModel(std::shared_ptr<ButtonContextModel> model)
{
    unbind();
    model_ = std::move(model);
    if (!model_)
        return;
    const QString title = qText(model_->title());
    // The line under the switch shows the title; without a subtitle that is the icon.
    if (!model_->button || model_->subtitle().empty())
        useIconFont(*subtitleLabel(), subtitleLabel()->font().pointSizeF());
    else
        subtitleLabel()->setFont(QFont(QApplication::font().family(), int(QApplication::font().pointSizeF() * 0.85)));
    setSubtitle(title, !title.isEmpty());
    showValue();
    bindEnabled(model_);
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model_->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
}

void SwitchVC::showValue()
{
    QSignalBlocker blocker(button_);
    button_->setChecked(model_ && model_->value());
}

// InputVC

InputVC::InputVC(QWidget* parent)
    : ListChildVC(parent)
    , input_(new QLineEdit(this))
{
    input_->setFixedHeight(21);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, input_);
    layout()->addWidget(subtitleLabel());
    // The signal textEdited fires for typing but not for setText, so values shown from the model
    // do not count as edits.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!model_)
            return;
        edited_ = true;
        model_->setValue(text.toStdString(), TNZelvoExtensions::EditPhase::changing);
    });
    connect(input_, &QLineEdit::editingFinished, this, [this] {
        // Qt can report editingFinished twice for one edit, on Enter and again when focus leaves.
        // Exchanging the flag commits once, and not at all if nothing was typed.
        if (!model_ || !std::exchange(edited_, false))
            return;
        model_->setValue(input_->text().toStdString(), TNZelvoExtensions::EditPhase::committed);
    });
}

QWidget* InputVC::control() const { return input_; }
std::shared_ptr<SubContextModel> InputVC::subModel() const { return model_; }

void InputVC::setModel(std::shared_ptr<InputContextModel> model)
{
    unbind();
    model_ = std::move(model);
    // Forgets an unfinished edit, so leaving the field later does not commit the old text to the
    // new model.
    edited_ = false;
    if (!model_)
        return;
    const QString subtitle = qText(model_->subtitle());
    setSubtitle(subtitle, !subtitle.isEmpty());
    showValue();
    bindEnabled(model_);
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model_->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
}

void InputVC::showValue()
{
    const QString text = model_ ? qText(model_->value()) : QString();
    // The echo of the user's own typing leaves the field, and its cursor, alone.
    if (text == input_->text())
        return;
    QSignalBlocker blocker(input_);
    // Setting text moves the cursor to the end and clears the undo history, which is why equal
    // text is skipped above.
    input_->setText(text);
}

// NumberVC

NumberVC::NumberVC(QWidget* parent)
    : ListChildVC(parent)
    , number_(new QLineEdit(this))
{
    number_->setFixedHeight(21);
    number_->setAlignment(Qt::AlignRight);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, number_);
    layout()->addWidget(subtitleLabel());
    // Typing only marks the field as edited; unlike the text input, the model hears nothing until
    // the edit is finished.
    connect(number_, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(number_, &QLineEdit::editingFinished, this, [this] { commit(); });
}

QWidget* NumberVC::control() const { return number_; }
std::shared_ptr<SubContextModel> NumberVC::subModel() const { return model_; }

void NumberVC::setModel(std::shared_ptr<NumberContextModel> model)
{
    unbind();
    model_ = std::move(model);
    edited_ = false;
    if (!model_)
        return;
    const QString subtitle = qText(model_->subtitle());
    setSubtitle(subtitle, !subtitle.isEmpty());
    showValue();
    bindEnabled(model_);
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model_->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
}

// Writes the number if the text can be read as one. Otherwise the model keeps its value and the
// field returns to it.
void NumberVC::commit()
{
    if (!model_ || !std::exchange(edited_, false))
        return;
    if (auto number = numberFromFieldText(number_->text()))
        model_->setValue(*number);
    // Runs in both cases, so accepted input is also rewritten in the field's format: a value of
    // 1.5 typed as 1.50 shows as 1.5.
    showValue();
}

void NumberVC::showValue()
{
    QSignalBlocker blocker(number_);
    number_->setText(model_ ? numberFieldText(model_->value()) : QString());
}

// ColorVC

ColorVC::ColorVC(QWidget* parent)
    : ListChildVC(parent)
    , color_(new TNZelvoExtensionsUI::ColorWell(this))
{
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, color_, 0, Qt::AlignHCenter);
    layout()->addWidget(subtitleLabel());
    // Reports each step of a drag as a changing edit, while colorCommitted below marks the end
    // with a committed one. Both test the model, as the well can be used without one.
    color_->colorChanging = [this](const QColor& color) {
        if (model_)
            model_->setValue(TNZelvoExtensionsUI::toPlatformColor(color), TNZelvoExtensions::EditPhase::changing);
    };
    color_->colorCommitted = [this](const QColor& color) {
        if (model_)
            model_->setValue(TNZelvoExtensionsUI::toPlatformColor(color), TNZelvoExtensions::EditPhase::committed);
    };
}

QWidget* ColorVC::control() const { return color_; }
std::shared_ptr<SubContextModel> ColorVC::subModel() const { return model_; }

void ColorVC::setModel(std::shared_ptr<ColorContextModel> model)
{
    // An edit in progress ends with the model it began with.
    color_->deactivate();
    unbind();
    model_ = std::move(model);
    if (!model_)
        return;
    const QString subtitle = qText(model_->subtitle());
    setSubtitle(subtitle, !subtitle.isEmpty());
    showValue();
    bindEnabled(model_);
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model_->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
}

void ColorVC::showValue()
{
    // Without a model the well keeps the colour it showed last.
    if (model_)
        color_->setColor(TNZelvoExtensionsUI::toQColor(model_->value()));
}

}
