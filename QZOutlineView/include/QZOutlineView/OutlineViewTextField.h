#pragma once

#include <QLineEdit>

#include <optional>

namespace QZOutlineView {

/// The title editor of an ordinary row. It opens on the raw title the item holds (icon snippets as
/// written, not their glyphs) and, when it gets the focus, selects the title's base name, leaving out an
/// extension.
class OutlineViewTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OutlineViewTextField(QWidget* parent = nullptr);

    /// The title when editing began; Escape and a close with an empty text write it back.
    QString rawStringValue;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}
