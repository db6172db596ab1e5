/*
 * Runs an inspector row that edits one spacing value, either picked from a popup of theme entries
 * or typed as free text. The model holds the value: showValue carries it into the widgets, while
 * the popup, the text field and the toggle button each read the present value, change their own
 * part and hand the whole back through write. A change signal from the model leads to showValue
 * again, so the handlers compare before they write. The row can be configured repeatedly, and each
 * configure first drops the subscriptions made for the model before it.
 */
#include "TNZelvoInspector/view/ThemeSpacingSingleVC.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"
#include "TNZelvoInspector/ThemeSpacingContextModel.h"
#include "ThemeDelivery.h"

#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

namespace TNZelvoInspector {

namespace {

// Wraps a control in a plain widget with a zero-margin layout, so that one page of the stack can
// later get a margin of its own without touching the control or the other page.
QWidget* page(QWidget* child)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return holder;
}

}

ThemeSpacingSingleVC::ThemeSpacingSingleVC(QWidget* parent)
    : InspectorItemVC(parent)
    , box_(new QStackedWidget)
    , popup_(new QComboBox)
    , custom_(new QLineEdit)
    , themeButton_(new QToolButton)
{
    themeView_ = page(popup_);
    customView_ = page(custom_);
    box_->addWidget(themeView_);
    box_->addWidget(customView_);
    themeButton_->setAutoRaise(true);
    themeButton_->setText(QStringLiteral("\u25C6"));
    themeButton_->setToolTip(QStringLiteral("Theme Spacing"));
    themeButton_->setFixedSize(18, 18);

    auto* content = new QWidget(this);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(box_, 1);
    line->addWidget(themeButton_);
    layoutLabelAndContent(content, TrailingInset::off);
    centreLabelOn(box_);

    // The activated signal comes only from a user's choice, so setting the index from code never
    // returns here as an edit.
    connect(popup_, &QComboBox::activated, this, [this](int index) { selectChanged(index); });
    connect(themeButton_, &QToolButton::clicked, this, [this] { toggleCustomSpacing(); });
    // The signal editingFinished fires on Return or loss of focus, so a half-typed text is not
    // written on each keystroke.
    connect(custom_, &QLineEdit::editingFinished, this, [this] { setCustomValue(custom_->text().toStdString()); });
}

ThemeSpacingSingleVC::~ThemeSpacingSingleVC() = default;

void ThemeSpacingSingleVC::configure(const std::shared_ptr<ThemeSpacingSingleContextModel>& newModel, RowEnvironment&)
{
    // The old subscriptions go before the model is swapped, so a late signal from the former model
    // cannot refresh a row that is being refilled.
    prepareForReuse();
    model = newModel;
    {
        QSignalBlocker blocker(popup_);
        popup_->clear();
        for (const auto& option : model->items())
            popup_->addItem(QString::fromStdString(option.title));
    }
    bindLabel(model->title(), model);
    bindLabelHandlers(model->responsiveHandler, model->overrideHandler);
    bindRowView(model->responsiveHandler, model->overrideHandler);
    setPaddings(model->topPadding, model->bottomPadding);
    // Gives just the theme page 2 pixels at the bottom; themeBottomMargin adds them to the row's
    // padding, so a bottom padding of 4 yields 6.
    themeView_->layout()->setContentsMargins(0, 0, 0, 2);
    if (model->theme) {
        themeChangedSub = receiveThemeChanges(*this, model->theme->spacingsChanged,
            [](ThemeSpacingSingleVC& row, const std::shared_ptr<TNTailwind::ZelvoTheme>&) { row.rebuildMenu(); });
    }
    showValue(model->currentSpacingValue());
    QPointer<ThemeSpacingSingleVC> self(this);
    // The closure owns a reference to the model but only watches the row through a QPointer, so a
    // signal that arrives after the row is destroyed does nothing.
    modelSpacingChangedSub = model->spacingChanged.sink([self, held = model] {
        if (self)
            self->valueDidChange();
    });
}

int ThemeSpacingSingleVC::themeBottomMargin() const { return int(bottomPadding()) + themeView_->layout()->contentsMargins().bottom(); }

QWidget* ThemeSpacingSingleVC::shownView() const { return box_->currentWidget(); }

void ThemeSpacingSingleVC::write(const TNZelvoExtensions::TNThemeSpacingValue& value)
{
    if (model)
        model->setCurrentSpacingValue(value);
}

// Serves both directions: the text field calls it with typed text and showValue calls it with the
// stored text. The field is touched only if its text differs, and an absent value shows as an
// empty field.
void ThemeSpacingSingleVC::setCustomValue(std::optional<std::string> text)
{
    customValue_ = std::move(text);
    if (custom_->text().toStdString() != customValue_.value_or("")) {
        QSignalBlocker blocker(custom_);
        custom_->setText(QString::fromStdString(customValue_.value_or("")));
    }
    if (!model)
        return;
    auto value = model->currentSpacingValue();
    // Stops the circle of showing a value, storing it and being told of it again: text that
    // already matches the model is not written.
    if (value.custom == customValue_)
        return;
    value.custom = customValue_;
    write(value);
}

void ThemeSpacingSingleVC::rebuildMenu()
{
    if (!model)
        return;
    // The entry shown before the rebuild stays shown when the stored id no longer matches any entry.
    const QString shown = popup_->currentText();
    {
        QSignalBlocker blocker(popup_);
        popup_->clear();
        for (const auto& option : model->items())
            popup_->addItem(QString::fromStdString(option.title));
        const int again = popup_->findText(shown);
        if (again >= 0)
            popup_->setCurrentIndex(again);
    }
    // Runs after the old title has been restored, so a stored id that matches an entry wins over
    // that title.
    showValue(model->currentSpacingValue());
}

void ThemeSpacingSingleVC::valueDidChange()
{
    if (model)
        showValue(model->currentSpacingValue());
}

// Selects the first entry whose value equals the stored selection, and leaves the popup as it is
// when none does. The model must be set, which the callers ensure.
void ThemeSpacingSingleVC::updateSelection(const TNZelvoExtensions::TNThemeSpacingValue& value)
{
    const std::string selection = ThemeSpacingSingleContextModel::selectionValue(value);
    const auto options = model->items();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].value == selection) {
            QSignalBlocker blocker(popup_);
            popup_->setCurrentIndex(int(i));
            return;
        }
    }
}

void ThemeSpacingSingleVC::showValue(const TNZelvoExtensions::TNThemeSpacingValue& value)
{
    updateSelection(value);
    buttonColor_ = value.useCustomSpacing ? TNZelvoExtensionsUI::secondaryLabelColor(palette()) : TNZelvoExtensionsUI::accentColor(palette());
    QPalette colours = themeButton_->palette();
    colours.setColor(QPalette::ButtonText, buttonColor_);
    themeButton_->setPalette(colours);
    box_->setCurrentWidget(value.useCustomSpacing ? customView_ : themeView_);
    if (value.custom != customValue_)
        setCustomValue(value.custom);
}

void ThemeSpacingSingleVC::selectChanged(int index)
{
    if (!model)
        return;
    const auto options = model->items();
    // The list is read afresh and may differ from the one that filled the popup, so the index is
    // checked against the present size.
    if (index < 0 || std::size_t(index) >= options.size())
        return;
    const std::string& chosen = options[std::size_t(index)].value;
    auto value = model->currentSpacingValue();
    // A leading minus is kept as a flag, not in the id: "-4" is stored as negated with id "4",
    // while "4" is stored as not negated. An empty value has no first character to test and counts
    // as not negated.
    const bool negated = !chosen.empty() && chosen.front() == '-';
    value.singleSpacingNegated = negated;
    value.singleId = negated ? chosen.substr(1) : chosen;
    write(value);
}

void ThemeSpacingSingleVC::toggleCustomSpacing()
{
    if (!model)
        return;
    auto value = model->currentSpacingValue();
    const bool wasCustom = value.useCustomSpacing;
    value.useCustomSpacing = !wasCustom;
    const auto options = model->items();
    const int index = popup_->currentIndex();
    // On leaving custom mode the id is taken from the entry the popup shows, so the stored id
    // agrees with what becomes visible. On entering custom mode, or with no entry selected, the
    // stored id stays.
    if (wasCustom && index >= 0 && std::size_t(index) < options.size()) {
        const std::string& chosen = options[std::size_t(index)].value;
        const bool negated = !chosen.empty() && chosen.front() == '-';
        value.singleSpacingNegated = negated;
        value.singleId = negated ? chosen.substr(1) : chosen;
    }
    write(value);
    // Shows the new mode at once instead of waiting for the model's change signal.
    showValue(value);
}

void ThemeSpacingSingleVC::prepareForReuse()
{
    themeChangedSub = {};
    modelSpacingChangedSub = {};
}

}
