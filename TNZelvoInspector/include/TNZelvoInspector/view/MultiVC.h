#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <QPlainTextEdit>

#include <functional>
#include <memory>

class QUndoStack;

namespace TNZelvoInspector {

class MultiContextModel;
class RowEnvironment;
class Bindings;

/// Plain multi-line text without substitutions; its own undo is off: undo and redo go to the host's undo stack,
/// offered only while that stack can undo or redo (never while the host has a group open). Without a stack they
/// do nothing.
class MultiTextView : public QPlainTextEdit {
public:
    explicit MultiTextView(QWidget* parent = nullptr);

    QUndoStack* undoStack = nullptr;
    bool isUndoEnabled() const;
    bool isRedoEnabled() const;
    void performUndo();
    void performRedo();
    /// Called when the field loses focus.
    std::function<void()> editingFinished;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

/// The row of a multi-line text property: each edit sends a changing write, leaving the field one committed.
class MultiVC final : public InspectorItemVC {
public:
    explicit MultiVC(QWidget* parent = nullptr);
    ~MultiVC() override;

    MultiTextView* textView() const { return textView_; }
    std::shared_ptr<MultiContextModel> model;
    /// Binds the row to `model` (the steps of every row, then the text height and the host's undo stack).
    void configure(const std::shared_ptr<MultiContextModel>& model, RowEnvironment& environment);

private:
    void showValue();

    MultiTextView* textView_;
    bool edited_ = false;
    std::unique_ptr<Bindings> bindings_;
};

}
