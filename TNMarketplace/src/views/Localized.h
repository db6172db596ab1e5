#pragma once

#include <QCoreApplication>
#include <QString>

namespace TNMarketplace {

/// The window's localisable texts go through one table; without a translation the key itself shows.
inline QString localized(const char* key)
{
    return QCoreApplication::translate("TNMarketplace", key);
}

}
