/*
 * Binds a multi-line text field to a MultiContextModel and sends its undo and redo to the host's
 * QUndoStack. Typing reaches the model as `changing` edits, and leaving the field adds a
 * `committed` one if anything was typed; edited_ carries that fact from one phase to the other. In
 * the other direction, subscriptions in bindings_ refresh the text and the enabled state. A row
 * can be configured again for another model, so configure drops the old subscriptions first.
 */
#include "TNZelvoInspector/view/MultiVC.h"

#include "Bindings.h"
#include "TNZelvoInspector/MultiContextModel.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "TNZelvoInspector/view/RowEnvironment.h"

#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QUndoStack>

namespace TNZelvoInspector {

MultiTextView::MultiTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Edits belong to the host's history, not to the field's own.
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
}

// QUndoStack answers false for both while a macro is open.
bool MultiTextView::isUndoEnabled() const { return undoStack && undoStack->canUndo(); }
bool MultiTextView::isRedoEnabled() const { return undoStack && undoStack->canRedo(); }

void MultiTextView::performUndo()
{
    if (isUndoEnabled())
        undoStack->undo();
}

void MultiTextView::performRedo()
{
    if (isRedoEnabled())
        undoStack->redo();
}

void MultiTextView::keyPressEvent(QKeyEvent* event)
{
    // The key is consumed even when the host has nothing to undo, so neither the base class nor a
    // parent widget acts on it. Redo works the same way.
    if (event->matches(QKeySequence::Undo)) {
        performUndo();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        performRedo();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Runs on each loss of focus, whether or not the text changed; the receiver decides if there
    // is something to commit.
    if (editingFinished)
        editingFinished();
}

void MultiTextView::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the standard menu. exec blocks until it closes, so the pointer can free it
    // on return.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // The standard Undo and Redo act on the field's own history, which is off: they go to the host's.
    for (QAction* action : menu->actions()) {
        // Object names identify the actions because their visible text depends on the translation.
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (!undo && action->objectName() != QLatin1String("edit-redo"))
            continue;
        // Without this the standard slot would stay connected beside the new one.
        action->disconnect();
        action->setEnabled(undo ? isUndoEnabled() : isRedoEnabled());
        connect(action, &QAction::triggered, this, [this, undo] { undo ? performUndo() : performRedo(); });
    }
    menu->exec(event->globalPos());
}

MultiVC::MultiVC(QWidget* parent)
    : InspectorItemVC(parent)
    , textView_(new MultiTextView(this))
    , bindings_(std::make_unique<Bindings>())
{
    layoutLabelAndContent(textView_, TrailingInset::on, LabelAlignment::top);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        if (!model)
            return;
        // Only typing and other edits in the field get here: showValue blocks the signal, so text
        // coming from the model never counts as an edit.
        edited_ = true;
        model->setValue(textView_->toPlainText().toStdString(), TNZelvoExtensions::EditPhase::changing);
    });
    textView_->editingFinished = [this] {
        // Reads and clears the flag in one step, so losing focus twice after one edit commits
        // once.
        if (!model || !std::exchange(edited_, false))
            return;
        model->setValue(textView_->toPlainText().toStdString(), TNZelvoExtensions::EditPhase::committed);
    };
}

MultiVC::~MultiVC() = default;

void MultiVC::configure(const std::shared_ptr<MultiContextModel>& newModel, RowEnvironment& environment)
{
    bindings_->clear();
    model = newModel;
    // Typing done under the previous model must not be committed to the new one.
    edited_ = false;
    bindLabel(model->title(), model);
    bindLabelHandlers(model->responsiveHandler, model->overrideHandler);
    label->labelWasClicked = nullptr;
    label->globalOverrideWasClicked = nullptr;
    bindRowView(model->responsiveHandler, model->overrideHandler);
    setPaddings(model->topPadding, model->bottomPadding);
    // The height is a number of rows times the row height, cut to whole pixels: a product of 37.5
    // gives 37.
    textView_->setFixedHeight(int(model->size() * model->rowHeight));
    textView_->undoStack = environment.undoStack;
    showValue();
    textView_->setEnabled(model->enabled());
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { showValue(); }));
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        if (model)
            textView_->setEnabled(model->enabled());
    }));
    relayout();
}

void MultiVC::showValue()
{
    const QString text = model ? QString::fromStdString(model->value()) : QString();
    // The echo of the user's own typing leaves the text, and its cursor, alone.
    if (text == textView_->toPlainText())
        return;
    // Otherwise setPlainText would fire textChanged and write the text straight back to the model
    // as a user edit.
    QSignalBlocker blocker(textView_);
    textView_->setPlainText(text);
}

}
