#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace TNZelvoInspector {

/// The number a number field's text stands for: read in the C locale, then in `locale` (the user's); empty text
/// (white space only) is 0, as an absent number counts as 0. Text that is no finite number gives none: the field
/// then sends nothing and shows the stored value again.
std::optional<double> numberFromFieldText(const QString& text, const QLocale& locale = QLocale());

}
