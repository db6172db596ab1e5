#include "TNZelvoInspector/view/NumberText.h"

#include <cmath>

namespace TNZelvoInspector {

std::optional<double> numberFromFieldText(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = locale.toDouble(trimmed, &ok);
    // Infinities and overflow ("1e999") would make the stored value unwritable as JSON.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}
