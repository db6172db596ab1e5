/*
 * Supplies the fonts and translated texts for the views, the numbered texts building on the plain
 * lookup.
 */
#include "views/TextStyles.h"

#include <QApplication>
#include <QCoreApplication>

namespace QZDroplex {

QFont styleFont(TextStyle style)
{
    QFont result = QApplication::font();
    // There is no default case, so a compiler with switch warnings on can report a style added
    // without a size here.
    switch (style) {
    case TextStyle::title:
        result.setPixelSize(22);
        break;
    case TextStyle::title2:
        result.setPixelSize(17);
        break;
    case TextStyle::title3:
        result.setPixelSize(15);
        break;
    case TextStyle::headline:
        result.setPixelSize(13);
        result.setWeight(QFont::Bold);
        break;
    case TextStyle::caption2:
        result.setPixelSize(10);
        break;
    case TextStyle::heavy30:
        result.setPixelSize(30);
        result.setWeight(QFont::Black);
        break;
    case TextStyle::emoji50:
        result.setPixelSize(50);
        break;
    }
    return result;
}

QString localized(const char* key)
{
    return QCoreApplication::translate("QZDroplex", key);
}

// "Level %lld" with 12 gives "Level 12". A text without the placeholder comes back unchanged, and
// one that repeats it gets the number at each place.
QString trNumber(const char* key, long long number)
{
    // The number is put in after the lookup so that a translation may move it.
    return localized(key).replace(QStringLiteral("%lld"), QString::number(number));
}

}
