#include "view/PageBridge.h"

#include "Platform/Diagnostics.h"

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
    if (settled)
        pending_.emplace(id, std::move(settled));
    QPointer<PageBridge> self(this);
    page_->runJavaScript(QString::fromStdString(bridgeScript(call, id)), QWebEngineScript::MainWorld, [self, id](const QVariant& started) {
        // The bridge's run and evaluate answer true once the call is under way; anything else means the
        // script never ran (it did not parse, or the page has no bridge).
        if (self && !(started.typeId() == QMetaType::Bool && started.toBool()))
            self->finish(id, { false, "the script could not be run" });
    });
}

void PageBridge::settle(double id, bool succeeded, const QString& text)
{
    finish(static_cast<long long>(id), { succeeded, text.toStdString() });
}

void PageBridge::finish(long long id, ScriptOutcome outcome)
{
    auto found = pending_.find(id);
    if (found == pending_.end())
        return;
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
