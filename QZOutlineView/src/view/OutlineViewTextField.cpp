/*
 * Narrows the selection to the range baseNameSelection picks whenever the field gains focus, after
 * Qt's own focus handling, which stands if no range comes back.
 */
#include "QZOutlineView/OutlineViewTextField.h"

#include "model/TitleRules.h"

namespace QZOutlineView {

OutlineViewTextField::OutlineViewTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
}

void OutlineViewTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    QString text = this->text();
    if (auto range = baseNameSelection(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))))
        setSelection(int(range->location), int(range->length));
}

}
