#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "Platform/URL.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QZOutlineView {

class ItemNode;

/// The data of a drag of outline rows: one entry per dragged row, in row order. Inside the process a drop
/// reads the entries; other processes see the first row's data for each type.
class OutlineMimeData final : public QMimeData {
    Q_OBJECT
public:
    /// The type under which text is written as text (a value that is no string writes "").
    static constexpr const char* stringType = "text/plain";

    struct Row {
        /// The row's place among the outline's shown rows when the drag began.
        int row = -1;
        std::weak_ptr<ItemNode> node;
        /// Type and bytes, in the order written: custom types, then the internal payload.
        std::vector<std::pair<std::string, QByteArray>> values;
        /// The type identifier of the file the row promises; empty when it promises none.
        std::string promisedType;
    };

    /// The outline view the drag began in.
    QPointer<QObject> source;
    /// The internal type the rows' payload is written under (empty: none).
    std::string internalType;
    std::vector<Row> rows;

    /// The rows of an internal payload ({"row": n} as an XML property list); absent when it is none.
    static std::optional<int> rowOfPayload(const QByteArray& bytes);
    static QByteArray payload(int row);

    /// The promised files, written once each into a fresh temporary folder on the first call; rows whose
    /// item is gone or whose writing failed are left out (one line each through the diagnostics sink).
    QList<QUrl> promisedFiles() const;
    /// Writes row `index`'s promised file into `folder`; throws when the item is gone or writing fails.
    Platform::URL writePromise(std::size_t index, const Platform::URL& folder) const;

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferredType) const override;

private:
    mutable std::optional<QList<QUrl>> promisedFiles_;
};

}
