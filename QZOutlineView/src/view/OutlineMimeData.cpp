#include "QZOutlineView/OutlineMimeData.h"

#include "Platform/Data.h"
#include "Platform/PropertyList.h"

namespace QZOutlineView {

QByteArray OutlineMimeData::payload(int row)
{
    Platform::PropertyList::Dictionary dictionary;
    dictionary.emplace("row", Platform::PropertyList(std::int64_t(row)));
    Platform::Data bytes = Platform::PropertyList::writeXML(Platform::PropertyList(std::move(dictionary)));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::optional<int> OutlineMimeData::rowOfPayload(const QByteArray& bytes)
{
    try {
        auto list = Platform::PropertyList::read(Platform::Data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
            reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size()));
        const Platform::PropertyList* row = list.member("row");
        if (auto value = row ? row->integer() : std::nullopt)
            return int(*value);
    } catch (const Platform::PropertyListError&) {
    }
    return std::nullopt;
}

QStringList OutlineMimeData::formats() const
{
    QStringList result;
    for (const auto& row : rows)
        for (const auto& [type, bytes] : row.values)
            if (!result.contains(QString::fromStdString(type)))
                result.append(QString::fromStdString(type));
    return result;
}

bool OutlineMimeData::hasFormat(const QString& type) const
{
    return formats().contains(type);
}

QVariant OutlineMimeData::retrieveData(const QString& type, QMetaType) const
{
    std::string wanted = type.toStdString();
    for (const auto& row : rows)
        for (const auto& [written, bytes] : row.values)
            if (written == wanted)
                return bytes;
    return {};
}

}
