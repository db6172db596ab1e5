/*
 * Extends the plain web view in two ways: the page's theme follows the widget's palette, and
 * dragged resources are handled by the host instead of the page. Drag events may reach the view or
 * a child widget, so event and eventFilter both offer them to handleDrag, which consumes those
 * that carry a resource and leaves the rest to the base class. dragHasResource_ remembers the
 * latest finding for the leave event, which brings no data of its own.
 */
#include "TNCodeEditor/TNCodeEditorWebView.h"

#include "model/EditorScripts.h"
#include "view/PageBridge.h"
#include "view/ScriptErrorAlert.h"

#include <QChildEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace TNCodeEditor {

namespace {

// Empty both when the format is absent and when it is present but holds only empty items, for
// example "\n\n".
std::optional<std::string> identifierOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(TNCodeEditorWebView::resourceType))
        return std::nullopt;
    return resourceIdentifier(data->data(TNCodeEditorWebView::resourceType).toStdString());
}

}

TNCodeEditorWebView::TNCodeEditorWebView(PageBridge& bridge, QWidget* parent)
    : QWebEngineView(parent)
    , bridge_(bridge)
{
    setAcceptDrops(true);
    watchChildren();
}

void TNCodeEditorWebView::watchChildren()
{
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Removing first leaves a single filter on the child however often this runs, so an event
        // is not handled twice.
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

TNCodeEditorWebView::~TNCodeEditorWebView() = default;

std::string TNCodeEditorWebView::editorThemeName() const
{
    return std::string(TNCodeEditor::editorThemeName(themeForWindowLightness(palette().color(QPalette::Window).lightness())));
}

void TNCodeEditorWebView::updateEditorTheme()
{
    // The script checks for window.editor itself, so a palette change before the editor exists
    // does nothing in the page.
    ScriptCall call { ScriptCall::Kind::evaluation, themeSwitchScript(themeForWindowLightness(palette().color(QPalette::Window).lightness())), {} };
    QPointer<TNCodeEditorWebView> self(this);
    bridge_.run(call, [self, script = call.script](const ScriptOutcome& outcome) {
        if (self && !outcome.succeeded)
            showScriptError(self, outcome.text, script);
    });
}

void TNCodeEditorWebView::changeEvent(QEvent* event)
{
    QWebEngineView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateEditorTheme();
}

bool TNCodeEditorWebView::event(QEvent* event)
{
    // The page's drawing widget is a child made by the web view; in Qt 6.4 it receives the drag events
    // itself, so the view watches it as well as its own.
    if (event->type() == QEvent::ChildAdded) {
        // The child may still be under construction at this point, so only plain QObject features
        // are used on it: its type flag and its event filter.
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
    }
    if (handleDrag(this, event))
        return true;
    return QWebEngineView::event(event);
}

bool TNCodeEditorWebView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->isWidgetType() && handleDrag(static_cast<QWidget*>(watched), event))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

bool TNCodeEditorWebView::handleDrag(QWidget* receiver, QEvent* event)
{
    // Positions come relative to the receiver. For a child at (10, 20), a position of (5, 5)
    // becomes (15, 25) in the view.
    auto inView = [&](QPointF position) {
        QPointF point = receiver == this ? position : position + QPointF(receiver->mapTo(this, QPoint(0, 0)));
        return Platform::Point { point.x(), point.y() };
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        dragHasResource_ = identifierOf(drag->mimeData()).has_value();
        if (!dragHasResource_)
            return false;
        if (event->type() == QEvent::DragMove && page())
            page()->runJavaScript(QString::fromStdString(showDropCursorScript(inView(drag->position()))));
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        // A drag without a resource was left to the page on entry, so its leave event has to go
        // there too.
        if (!dragHasResource_)
            return false;
        dragHasResource_ = false;
        if (page())
            page()->runJavaScript(QString::fromStdString(hideDropCursorScript()));
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop ends the drag without a leave event, so the flag is cleared here, before the
        // early return.
        dragHasResource_ = false;
        auto identifier = identifierOf(drop->mimeData());
        if (!identifier)
            return false;
        if (dragDelegate_)
            dragDelegate_->didDropResource(*identifier, inView(drop->position()));
        // The drop is accepted even when no delegate is set, so it does not go on to the page.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

}
