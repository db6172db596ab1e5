/*
 * Wraps the web page editor in a widget and passes work between the model, the bridge and the
 * weakly held delegate. A host call goes to the model, which may return a script call, and run
 * hands that to the bridge with a callback chosen by its completion kind. When the page has
 * loaded, the delegate's answers and the window's lightness become the set-up calls. Text changes
 * travel the other way, from the bridge to the delegate.
 */
#include "TNCodeEditor/TNCodeEditorVC.h"

#include "TNCodeEditor/CodeEditorError.h"
#include "TNCodeEditor/EditorScheme.h"
#include "TNCodeEditor/MonacoViewControllerDelegate.h"

#include "model/CodeEditorModel.h"
#include "model/Resources.h"
#include "view/EditorPage.h"
#include "view/EditorSchemeHandler.h"
#include "view/PageBridge.h"
#include "view/ScriptErrorAlert.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace TNCodeEditor {

TNCodeEditorVC::TNCodeEditorVC(QWidget* parent)
    : QWidget(parent)
    , model_(std::make_unique<CodeEditorModel>())
{
    auto dist = resourceFolder() / "dist";
    // Checked before the profile and view are built, so a missing page shows up as an exception
    // and not as an empty widget.
    if (!std::filesystem::is_regular_file(dist / "index.html"))
        throw CodeEditorError(dist / "index.html", "the editor page is missing");

    // A profile of its own, kept in memory: the page stores nothing on disk and its scheme serves only its folder.
    profile_ = new QWebEngineProfile(this);
    profile_->installUrlSchemeHandler(editorScheme, new EditorSchemeHandler(dist, profile_));
    auto* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    bridge_ = new PageBridge(this);
    bridge_->onUpdateText = [this](const std::string& text) { textDidChange(text); };
    webView_ = new TNCodeEditorWebView(*bridge_, this);
    QUrl pageURL(QStringLiteral("%1://editor/index.html").arg(editorScheme));
    auto* page = new EditorPage(profile_, pageURL, webView_);
    page->setBackgroundColor(Qt::transparent);
    webView_->setPage(page);
    // setPage can give the view a new child widget, so the children are watched again after the
    // constructor's first pass; repeating it is harmless.
    webView_->watchChildren();
    webView_->setDragDelegate(this);
    // The bridge script is injected when a document is created, so attach has to come before load,
    // as does the loadFinished connection below.
    bridge_->attach(*page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webView_);

    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            pageDidFinishLoading();
    });
    page->load(pageURL);
}

TNCodeEditorVC::~TNCodeEditorVC()
{
    // The page must go before its profile.
    webView_->setDragDelegate(nullptr);
    // Qt deletes children in the order they were added. profile_ was added before the view, so
    // leaving this to the base class would destroy the profile while the view's page still uses
    // it.
    delete webView_;
}

bool TNCodeEditorVC::webViewHasLoaded() const
{
    return model_->webViewHasLoaded();
}

void TNCodeEditorVC::pageDidFinishLoading()
{
    // Questions that no delegate answers leave the defaults of EditorSettings in place.
    EditorSettings settings;
    // Each question reads the weak reference afresh: the host may go away between two of them.
    if (auto delegate = delegate_.lock())
        settings.syntax = delegate->monacoViewGetSyntax(*this);
    if (auto delegate = delegate_.lock())
        settings.minimap = delegate->monacoViewGetMinimap(*this);
    if (auto delegate = delegate_.lock())
        settings.scrollbar = delegate->monacoViewGetScrollbar(*this);
    if (auto delegate = delegate_.lock())
        settings.smoothCursor = delegate->monacoViewGetSmoothCursor(*this);
    if (auto delegate = delegate_.lock())
        settings.cursorBlink = delegate->monacoViewGetCursorBlink(*this);
    if (auto delegate = delegate_.lock())
        settings.fontSize = delegate->monacoViewGetFontSize(*this);
    auto theme = themeForWindowLightness(webView_->palette().color(QPalette::Window).lightness());
    // The order matters: the set-up call creates what the replayed content and read-only calls
    // then act on. This runs again after each successful load, so a reload restores the cached
    // state.
    for (auto& call : model_->pageDidFinishLoading(settings, theme))
        run(std::move(call));
}

// Chooses what happens with the outcome. An alert call shows a box on failure, a scroll call
// parses the answer, and other calls leave settled empty, so the bridge parks nothing for them.
void TNCodeEditorVC::run(ScriptCall call, std::function<void(Platform::Point)> scrollCompletion)
{
    QPointer<TNCodeEditorVC> self(this);
    PageBridge::Settled settled;
    if (call.completion == Completion::scriptErrorAlert) {
        settled = [self, script = call.script](const ScriptOutcome& outcome) {
            if (self && !outcome.succeeded)
                showScriptError(self, outcome.text, script);
        };
    } else if (call.completion == Completion::scrollPosition && scrollCompletion) {
        settled = [self, completion = std::move(scrollCompletion)](const ScriptOutcome& outcome) {
            // A failed script still yields the point (0, 0), so completion runs. An answer of the
            // wrong shape, such as an array, yields no point and completion is not called.
            if (auto point = CodeEditorModel::scrollPosition(outcome); self && point)
                completion(*point);
        };
    }
    bridge_->run(call, std::move(settled));
}

void TNCodeEditorVC::updateText(std::string text, std::string language, bool wordWrap)
{
    // Before the page has loaded the model returns no call but keeps the text, and
    // pageDidFinishLoading sends it. Of several early updates the last one wins.
    if (auto call = model_->updateText(std::move(text), std::move(language), wordWrap))
        run(std::move(*call));
}

void TNCodeEditorVC::setReadOnly(bool readOnly)
{
    if (auto call = model_->setReadOnly(readOnly))
        run(std::move(*call));
}

void TNCodeEditorVC::insertText(std::string text, std::optional<Platform::Point> point)
{
    // Unlike updateText, an insertion made before the page has loaded is dropped and not replayed.
    if (auto call = model_->insertText(std::move(text), point))
        run(std::move(*call));
}

void TNCodeEditorVC::getScrollPosition(std::function<void(Platform::Point)> completion)
{
    run(model_->getScrollPosition(), std::move(completion));
}

void TNCodeEditorVC::setScrollPosition(std::optional<Platform::Point> point)
{
    if (auto call = model_->setScrollPosition(point))
        run(std::move(*call));
}

void TNCodeEditorVC::didDropResource(const std::string& resourceId, Platform::Point point)
{
    // The strong reference is held to the end, so the delegate outlives both the question and the
    // insertion.
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    if (auto path = delegate->monacoViewPathForResourceId(*this, resourceId))
        insertText(std::move(*path), point);
}

void TNCodeEditorVC::textDidChange(const std::string& text)
{
    if (auto delegate = delegate_.lock())
        delegate->monacoViewTextDidChange(*this, text);
}

}
