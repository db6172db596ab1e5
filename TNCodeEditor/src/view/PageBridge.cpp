/*
 * Carries script calls from the host to the page and brings their outcomes back. attach has to
 * come first, because run drops a call while there is no page. run numbers each call, parks its
 * callback in pending_ under that number and starts the script. The page answers through settle
 * with the same number; if the script never started, diagnose looks for the reason instead. Both
 * ways end in finish, which calls a callback at most once.
 */
#include "view/PageBridge.h"

#include "Platform/Diagnostics.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace TNCodeEditor {

PageBridge::PageBridge(QObject* parent) : QObject(parent) {}

void PageBridge::attach(QWebEnginePage& page)
{
    page_ = &page;
    auto* channel = new QWebChannel(&page);
    channel->registerObject(QStringLiteral("zelvoHost"), this);
    page.setWebChannel(channel, QWebEngineScript::MainWorld);

    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QByteArray source;
    if (channelScript.open(QIODevice::ReadOnly))
        source = channelScript.readAll();
    else
        Platform::printLine("TNCodeEditor: Qt's web channel script is missing; the page cannot reach the host");
    // The line break keeps a comment on the library's last line from swallowing the start of the
    // bridge script. Joining the two in one script also fixes their order.
    source += '\n';
    source += QByteArray::fromStdString(hostBridgeScript());
    QWebEngineScript script;
    script.setName(QStringLiteral("zelvoHost"));
    script.setSourceCode(QString::fromUtf8(source));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

void PageBridge::run(const ScriptCall& call, Settled settled)
{
    if (!page_)
        return;
    long long id = nextID_++;
    // A call without a callback is not parked; when its outcome arrives, finish finds no entry and
    // ignores it.
    if (settled)
        pending_.emplace(id, std::move(settled));
    QPointer<PageBridge> self(this);
    auto script = bridgeScript(call, id);
    page_->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld, [self, id, script](const QVariant& started) {
        // The bridge's run and evaluate answer true once the call is under way; anything else means the
        // script never ran: it did not parse (the page then names the syntax error) or the page has no bridge.
        if (self && !(started.typeId() == QMetaType::Bool && started.toBool()))
            self->diagnose(id, script);
    });
}

void PageBridge::diagnose(long long id, const std::string& script)
{
    if (!page_) {
        finish(id, { false, "the script could not be run" });
        return;
    }
    // Dumping the script as JSON gives a quoted literal. The replace handler is needed because
    // dump otherwise throws on invalid UTF-8.
    nlohmann::json text = script;
    // new Function parses the text without running it, so a syntax error is named with no side
    // effects. A script that parses gives '' and ends up with the general message.
    auto check = "(function() { try { new Function(" + text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
        + "); } catch (error) { return String(error); } return ''; })()";
    QPointer<PageBridge> self(this);
    page_->runJavaScript(QString::fromStdString(check), QWebEngineScript::MainWorld, [self, id](const QVariant& message) {
        if (!self)
            return;
        auto described = message.toString().toStdString();
        self->finish(id, { false, described.empty() ? "the script could not be run" : described });
    });
}

// The number comes back as a double because JavaScript numbers are doubles; whole values stay
// exact up to 2^53.
void PageBridge::settle(double id, bool succeeded, const QString& text)
{
    finish(static_cast<long long>(id), { succeeded, text.toStdString() });
}

void PageBridge::finish(long long id, ScriptOutcome outcome)
{
    auto found = pending_.find(id);
    if (found == pending_.end())
        return;
    // The entry is taken out before the callback runs, since the callback may call run again and
    // change the map.
    auto settled = std::move(found->second);
    pending_.erase(found);
    settled(outcome);
}

void PageBridge::updateText(const QJsonValue& body)
{
    if (!body.isString()) {
        Platform::printLine("Unexpected message body");
        return;
    }
    if (onUpdateText)
        onUpdateText(body.toString().toStdString());
}

}
