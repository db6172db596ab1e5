#pragma once

#include <QSizeF>

#include <memory>

class QGraphicsView;
class QLayout;
class QWidget;

namespace TNZelvoExtensionsUI {

/// Makes `view` fill its parent: a layout without margins or spacing holding only `view`, installed on the
/// parent. Absent (and nothing changed) when `view` has no parent or the parent already has a layout.
QLayout* fillConstraints(QWidget& view);

/// Deletes every direct child widget of `view`.
void removeAllSubviews(QWidget& view);

/// What a host attaches to a window as its document; the host's own document type derives from it.
class WindowDocument {
public:
    virtual ~WindowDocument() = default;
};

/// Attaches `document` to `window` (replacing one attached before); null detaches.
void setDocumentForWindow(QWidget& window, std::shared_ptr<WindowDocument> document);
/// The document attached to the window that shows `view`; null when there is none.
std::shared_ptr<WindowDocument> documentForView(const QWidget& view);

/// Zoom of a graphics view: the scaling part of its transform.
namespace ViewScaling {
inline constexpr QSizeF unitSize { 1, 1 };
/// The current scale along x (width) and y (height).
QSizeF scale(const QGraphicsView& view);
/// Undoes any scaling, then scales by `factor` on both axes and repaints: twice 2 stays 2.
void setScale(QGraphicsView& view, double factor);
/// Only the undo step of setScale, without repainting.
void resetScaling(QGraphicsView& view);
}

}
