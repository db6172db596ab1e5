/*
 * Helpers for existing widgets: filling a parent, removing children, tying a document to a window
 * and setting a graphics view's scale. A document hangs on its window through a named child
 * object, so the window's share in it ends with the window at the latest.
 */
#include "TNZelvoExtensionsUI/ViewHelpers.h"

#include <QGraphicsView>
#include <QVBoxLayout>
#include <QWidget>

namespace TNZelvoExtensionsUI {

QLayout* fillConstraints(QWidget& view)
{
    QWidget* parent = view.parentWidget();
    // A widget can have only one layout, so an existing one is left alone and null is returned.
    if (!parent || parent->layout())
        return nullptr;
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&view);
    return layout;
}

void removeAllSubviews(QWidget& view)
{
    // The loop runs over a list of pointers collected beforehand, so deleting children does not
    // disturb it.
    for (auto* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

namespace {

constexpr const char* documentHolderName = "TNZelvoExtensionsUI.document";

class DocumentHolder : public QObject {
public:
    DocumentHolder(QObject& window, std::shared_ptr<WindowDocument> document)
        : QObject(&window)
        , document(std::move(document))
    {
        setObjectName(documentHolderName);
    }
    std::shared_ptr<WindowDocument> document;
};

DocumentHolder* holder(const QWidget& window)
{
    // The cast relies on the name alone, so no other direct child of a window may use it.
    return static_cast<DocumentHolder*>(window.findChild<QObject*>(documentHolderName, Qt::FindDirectChildrenOnly));
}

}

void setDocumentForWindow(QWidget& window, std::shared_ptr<WindowDocument> document)
{
    // The old holder goes first, so a window has one at most; a null document just clears it.
    delete holder(window);
    if (document)
        new DocumentHolder(window, std::move(document));
}

std::shared_ptr<WindowDocument> documentForView(const QWidget& view)
{
    auto* found = holder(*view.window());
    return found ? found->document : nullptr;
}

namespace ViewScaling {

QSizeF scale(const QGraphicsView& view)
{
    QTransform transform = view.transform();
    return { transform.m11(), transform.m22() };
}

void resetScaling(QGraphicsView& view)
{
    QSizeF current = scale(view);
    // A zero scale cannot be divided out and is left as it is.
    if (current.width() != 0 && current.height() != 0)
        view.scale(unitSize.width() / current.width(), unitSize.height() / current.height());
}

void setScale(QGraphicsView& view, double factor)
{
    // QGraphicsView::scale() multiplies the current transform, so without the reset repeated calls
    // would compound.
    resetScaling(view);
    view.scale(factor, factor);
    view.viewport()->update();
}

}

}
