/*
 * Carries dragged outline rows as typed byte values and, for rows with a promised type, files that
 * are written only when someone reads the URL list. formats announces both without writing
 * anything; retrieveData serves a row's bytes or goes through promisedFiles and writePromise. The
 * row number travels between payload and rowOfPayload as a small XML property list.
 */
#include "QZOutlineView/OutlineMimeData.h"

#include "QZOutlineView/ItemNode.h"

#include "Platform/Data.h"
#include "Platform/Diagnostics.h"
#include "Platform/PropertyList.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace QZOutlineView {

QByteArray OutlineMimeData::payload(int row)
{
    Platform::PropertyList::Dictionary dictionary;
    dictionary.emplace("row", Platform::PropertyList(std::int64_t(row)));
    Platform::Data bytes = Platform::PropertyList::writeXML(Platform::PropertyList(std::move(dictionary)));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Bytes that are no property list, a missing "row" entry and an entry that is no integer all end
// in nullopt, so data from elsewhere cannot throw a parse error at the caller.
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

// Rows hold their nodes weakly, so the node or its item may be gone by now; that throws, as does
// an index out of range. The local item pointer keeps the provider alive through the write.
Platform::URL OutlineMimeData::writePromise(std::size_t index, const Platform::URL& folder) const
{
    const Row& row = rows.at(index);
    auto node = row.node.lock();
    auto item = node ? node->item() : nullptr;
    auto* provider = dynamic_cast<FilePromiseProviderDelegate*>(item.get());
    if (!provider || row.promisedType.empty())
        throw std::runtime_error("the promised file's item is gone");
    std::string name = provider->filePromiseFileName(row.promisedType);
    // The name comes from the host: one component, so the file stays inside the folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        throw std::runtime_error("the promised file's name is no file name: " + name);
    Platform::URL url = folder.appendingPathComponent(name);
    provider->writePromiseTo(url);
    return url;
}

QList<QUrl> OutlineMimeData::promisedFiles() const
{
    if (promisedFiles_)
        return *promisedFiles_;
    // The empty list is stored before any work, so a failed folder is not tried again and a second
    // read does not write the files twice.
    promisedFiles_.emplace();
    // mkdtemp replaces the X's inside this buffer, so afterwards it holds the real folder path.
    std::string pattern = (QDir::tempPath() + "/QZOutlineView-promise-XXXXXX").toStdString();
    if (!mkdtemp(pattern.data())) {
        Platform::printLine("QZOutlineView: no temporary folder for promised files");
        return *promisedFiles_;
    }
    Platform::URL folder = Platform::URL::fileURL(pattern, Platform::URL::DirectoryHint::isDirectory);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].promisedType.empty())
            continue;
        // One failure costs one file: if the second of three promised rows throws, the list still
        // has two URLs.
        try {
            promisedFiles_->append(QUrl::fromLocalFile(QString::fromStdString(writePromise(i, folder).path())));
        } catch (const std::exception& error) {
            Platform::printLine(std::string("QZOutlineView: a promised file was not written: ") + error.what());
        }
    }
    return *promisedFiles_;
}

QStringList OutlineMimeData::formats() const
{
    QStringList result;
    if (std::any_of(rows.begin(), rows.end(), [](const Row& row) { return !row.promisedType.empty(); }))
        result.append(QStringLiteral("text/uri-list"));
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
    if (type == QStringLiteral("text/uri-list") && formats().contains(type)) {
        QByteArray list;
        for (const QUrl& url : promisedFiles())
            list += url.toEncoded() + "\r\n";
        return list;
    }
    // The first row that has the type wins; later rows' bytes for it are not reachable through
    // this call.
    std::string wanted = type.toStdString();
    for (const auto& row : rows)
        for (const auto& [written, bytes] : row.values)
            if (written == wanted)
                return bytes;
    return {};
}

}
