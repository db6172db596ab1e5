/*
 * Shows the screens of a theme as a scrolling list of editable rows and keeps that list in step
 * with a model. A user's edit goes from a row's control to the model by screen id; the model's
 * willChange signal then queues one refresh, which reads the rows again and shows them in the
 * existing widgets where it can. Rows hold a reference to the model that the view owns, so they
 * must be destroyed before it.
 */
#include "TNTailwindUI/ScreenEditorView.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/Stepper.h>
#include <TNZelvoExtensionsUI/Switch.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TNTailwindUI {

using TNTailwind::Screen;
using TNTailwind::ScreenEditorModel;
using TNTailwind::ScreenEditorRow;

namespace {

// Not QObject::tr, which a widget member would find first: these keys have a context of their own.
QString localized(const char* text) { return QCoreApplication::translate("ScreenEditor", text); }
QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// A field with the focus is left alone, so a refresh during typing does not replace the text under
// the cursor. An equal text is skipped as well, because setText() moves the cursor to the end and
// clears the field's undo history.
void showText(QLineEdit& field, const QString& text)
{
    if (field.hasFocus() || field.text() == text)
        return;
    field.setText(text);
}

QHBoxLayout* tightRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

}

// The model is held by reference and must outlive the row. The handlers below read row_ when they
// run, so they work with the row shown last, not with the one passed in here.
ScreenRowView::ScreenRowView(ScreenEditorModel& model, const ScreenEditorRow& row, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , row_(row)
    , label_(new QLabel(this))
    , icon_(new SymbolView(20, this))
    , pixelsGroup_(new QWidget(this))
    , pixelsField_(new QLineEdit(pixelsGroup_))
    , pixelsStepper_(new TNZelvoExtensionsUI::Stepper(double(ScreenEditorModel::stepperMinimum), double(ScreenEditorModel::stepperMaximum), 1, pixelsGroup_))
    , belowSmall_(new QLabel(localized("Screens below SM"), this))
    , containerField_(new QLineEdit(this))
    , containerStepper_(new TNZelvoExtensionsUI::Stepper(double(ScreenEditorModel::stepperMinimum), double(ScreenEditorModel::stepperMaximum), 1, this))
    , units_(new QComboBox(this))
    , enabled_(new TNZelvoExtensionsUI::Switch(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);

    label_->setFixedWidth(80);
    label_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    label_->setTextFormat(Qt::PlainText);
    layout->addWidget(label_);
    icon_->setFixedWidth(30);
    layout->addWidget(icon_);

    auto* pixels = tightRow();
    pixelsGroup_->setLayout(pixels);
    pixelsField_->setFixedWidth(60);
    pixels->addWidget(pixelsField_);
    pixels->addWidget(pixelsStepper_);
    auto* px = new QLabel(localized("px"), pixelsGroup_);
    px->setFixedWidth(80);
    px->setContentsMargins(10, 0, 0, 0);
    pixels->addWidget(px);
    layout->addWidget(pixelsGroup_);
    belowSmall_->setFixedWidth(163);
    layout->addWidget(belowSmall_);

    auto* container = new QHBoxLayout;
    container->setSpacing(10);
    container->addWidget(new QLabel(localized("Container"), this));
    auto* containerControls = tightRow();
    containerField_->setFixedWidth(60);
    containerField_->setAccessibleName(localized("Container"));
    containerControls->addWidget(containerField_);
    containerControls->addWidget(containerStepper_);
    container->addLayout(containerControls);
    layout->addLayout(container);

    // The items follow the order of Screen::allUnits. The activated handler uses the item index to
    // look up that array, and show() uses the enum's number as the index, so each unit's number
    // must equal its place in the array.
    for (auto units : Screen::allUnits)
        units_->addItem(fromStd(std::string(ScreenEditorModel::unitTitle(units))), int(units));
    units_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(units_);
    layout->addStretch(1);
    layout->addWidget(enabled_);
    layout->addSpacing(8);

    // User edits only; showing a value blocks or bypasses these.
    connect(pixelsField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setPixelsText(row_.id, text.toStdString()); });
    // Ending the edit puts the model's own text back, which may differ from what was typed. It
    // calls setText() directly because showText() would skip the field when Return ends the edit
    // and the focus stays. If the screen is gone, the field is left as it is.
    connect(pixelsField_, &QLineEdit::editingFinished, this, [this] {
        if (auto now = model_.row(row_.id))
            pixelsField_->setText(fromStd(now->pixelsText));
    });
    connect(containerField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setContainerText(row_.id, text.toStdString()); });
    connect(containerField_, &QLineEdit::editingFinished, this, [this] {
        if (auto now = model_.row(row_.id))
            containerField_->setText(fromStd(now->containerText));
    });
    // Only the direction of the step is taken from the stepper; the model works out the new
    // number. With 640 shown, a stepper value of 641 sends 1 and 639 sends -1.
    pixelsStepper_->onStep = [this](double value) { model_.stepPixels(row_.id, value > double(row_.pixels) ? 1 : -1); };
    containerStepper_->onStep = [this](double value) { model_.stepContainer(row_.id, value > double(row_.maxContainerWidth) ? 1 : -1); };
    // activated and clicked come from user actions only, so setting the index or the check state
    // in show() does not reach the model through them.
    connect(units_, &QComboBox::activated, this, [this](int index) { model_.setUnits(row_.id, Screen::allUnits.at(std::size_t(index))); });
    connect(enabled_, &QAbstractButton::clicked, this, [this](bool checked) { model_.setEnabled(row_.id, checked); });

    pixelsField_->setText(fromStd(row.pixelsText));
    containerField_->setText(fromStd(row.containerText));
    show(row);
    applyColors();
}

// Used for the first display and for each later refresh. row_ is replaced first, so the handlers
// compare and address against the same values that the controls show.
void ScreenRowView::show(const ScreenEditorRow& row)
{
    row_ = row;
    label_->setText(fromStd(row.label));
    icon_->setSymbolName(fromStd(row.iconName));
    // The pixel controls and the "Screens below SM" label take turns: a row without a minimum
    // width shows the label and has no switch either.
    pixelsGroup_->setVisible(row.hasMinimumWidth);
    belowSmall_->setVisible(!row.hasMinimumWidth);
    showText(*pixelsField_, fromStd(row.pixelsText));
    pixelsStepper_->setValue(double(row.pixels));
    showText(*containerField_, fromStd(row.containerText));
    containerField_->setEnabled(row.containerEnabled);
    containerStepper_->setEnabled(row.containerEnabled);
    containerStepper_->setValue(double(row.maxContainerWidth));
    {
        const QSignalBlocker blocker(units_);
        units_->setCurrentIndex(int(row.units));
    }
    enabled_->setVisible(row.hasMinimumWidth);
    const QSignalBlocker blocker(enabled_);
    enabled_->setChecked(row.enabled);
}

void ScreenRowView::changeEvent(QEvent* event)
{
    // The label's colour is worked out from the palette and stored, so it has to be worked out
    // again when the palette changes.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void ScreenRowView::applyColors()
{
    // The colour is derived from the row's palette, not from the label's, which already carries an
    // earlier result. Setting the label's palette does not change the row's, so this does not
    // trigger changeEvent() again.
    QPalette palette = belowSmall_->palette();
    palette.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(this->palette()));
    belowSmall_->setPalette(palette);
}

ScreenEditorView::ScreenEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent)
    : QScrollArea(parent)
    , model_(std::make_unique<ScreenEditorModel>(std::move(theme)))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto* section = new QVBoxLayout;
    section->setSpacing(0);
    header_ = new SectionHeaderView(localized("Responsive Breakpoints"), localized("Web design typically uses four main types of responsive breakpoints."));
    section->addWidget(header_);
    content_ = new QWidget;
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(0, 8, 0, 0);
    layout_->setSpacing(0);
    // This divider stays at index 0 of the layout; refresh() rebuilds only what follows it.
    layout_->addWidget(new Divider);
    section->addWidget(content_);
    column->addLayout(section);
    column->addStretch(1);
    setWidget(page);

    willChange_ = model_->willChange.sink([this] { scheduleRefresh(); });
    // Called directly, so the rows exist as soon as the constructor returns.
    refresh();
}

ScreenEditorView::~ScreenEditorView()
{
    // Cancelled before the rows go, so an edit that ends during their deletion cannot queue
    // another refresh.
    willChange_.cancel();
    // The rows call the model (a field that loses the focus as the window closes ends its edit): they go first,
    // while the model still exists.
    delete takeWidget();
}

// Several changes before the event loop runs again lead to one refresh. The delay matters too: a
// refresh may delete rows, and the change may come from a handler of one of those rows, which must
// return first.
void ScreenEditorView::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void ScreenEditorView::refresh()
{
    // Cleared before the model is read, so a change that arrives during the refresh queues a new
    // one.
    refreshPending_ = false;
    ++refreshCount_;
    auto rows = model_->rows();
    std::map<std::string, ScreenRowView*> kept;
    std::vector<ScreenRowView*> order;
    for (const auto& row : rows) {
        // Screens compare by id: a screen listed twice has one row, at its first place.
        if (kept.contains(row.id))
            continue;
        ScreenRowView* widget = nullptr;
        if (auto found = rows_.find(row.id); found != rows_.end()) {
            widget = found->second;
            // Reused widgets leave rows_, so what remains there after the loop belongs to screens
            // that are gone. Going from sm, md, lg to sm, lg, xl reuses two widgets, creates one
            // for xl and leaves md to be deleted.
            rows_.erase(found);
            widget->show(row);
        } else {
            widget = new ScreenRowView(*model_, row);
        }
        kept.emplace(row.id, widget);
        order.push_back(widget);
    }
    // Must come after the loop that creates new rows. The comparison below goes by address, and a
    // row created after a deletion could get the old address and hide the change.
    for (auto& [id, widget] : rows_)
        delete widget;
    // With the same widgets in the same order the layout is not touched.
    if (order != order_) {
        // Index 1 is taken again and again, as the later items move up. Deleting a layout item
        // does not delete its widget, so dividers are deleted by hand and rows survive to be added
        // again.
        while (layout_->count() > 1) {
            auto* item = layout_->takeAt(1);
            if (auto* widget = item->widget(); widget && !dynamic_cast<ScreenRowView*>(widget))
                delete widget;
            delete item;
        }
        for (auto* widget : order) {
            layout_->addWidget(widget);
            layout_->addWidget(new Divider);
        }
    }
    rows_ = std::move(kept);
    order_ = std::move(order);
}

// Returns null for an id that has no row; the pointer is good only until a refresh removes that
// row.
ScreenRowView* ScreenEditorView::row(const std::string& id) const
{
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

}
