#pragma once

#include "model/CodeEditorModel.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <unordered_map>

class QWebEnginePage;

namespace TNCodeEditor {

/// The host's end of the page bridge: runs script calls in the page's main world and receives, on the web
/// channel (as "zelvoHost"), their outcomes and the page's "updateText" messages.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using Settled = std::function<void(const ScriptOutcome&)>;

    explicit PageBridge(QObject* parent = nullptr);

    /// Opens the channel on `page` and injects Qt's channel script and the page's bridge at document creation.
    void attach(QWebEnginePage& page);

    /// Runs `call`; `settled` gets its outcome later (never for a call the page dropped by navigating away).
    void run(const ScriptCall& call, Settled settled = {});

    /// Receives the text of each "updateText" message whose body is a string.
    std::function<void(const std::string&)> onUpdateText;

    Q_INVOKABLE void settle(double id, bool succeeded, const QString& text);
    Q_INVOKABLE void updateText(const QJsonValue& body);

private:
    void finish(long long id, ScriptOutcome outcome);
    void diagnose(long long id, const std::string& script);

    QPointer<QWebEnginePage> page_;
    long long nextID_ = 1;
    std::unordered_map<long long, Settled> pending_;
};

}
