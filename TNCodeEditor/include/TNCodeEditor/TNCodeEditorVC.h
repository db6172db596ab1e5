#pragma once

#include "TNCodeEditor/TNCodeEditorWebView.h"

#include "Platform/Geometry.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace TNCodeEditor {

class CodeEditorModel;
class MonacoViewControllerDelegate;
class PageBridge;
struct ScriptCall;

/// The code editor the host embeds: the editor page in a web view, configured through the delegate and
/// reporting every change to it. What the host asks before the page has loaded is kept (the last text, the
/// read-only state) and sent once the editor exists. Main thread only.
class TNCodeEditorVC : public QWidget, public TNCodeEditorWebViewDragDelegate {
public:
    /// Builds the web view and starts loading the page ("dist/index.html" of the library's resources).
    /// Throws CodeEditorError naming the file when the page is missing. registerEditorScheme() must have been
    /// called before the application object was made.
    explicit TNCodeEditorVC(QWidget* parent = nullptr);
    ~TNCodeEditorVC() override;

    std::weak_ptr<MonacoViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<MonacoViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    TNCodeEditorWebView* webView() const { return webView_; }
    bool webViewHasLoaded() const;

    /// Shows `text` under the editor's language id `language`, wrapped or not.
    void updateText(std::string text, std::string language, bool wordWrap);
    void setReadOnly(bool readOnly);
    /// At the caret without a point; at the point (view coordinates) otherwise. Ignored before load.
    void insertText(std::string text, std::optional<Platform::Point> point);
    /// Calls `completion` with (left, top) later; with (0, 0) when the page cannot answer, and not at all when
    /// its answer is not a map of numbers.
    void getScrollPosition(std::function<void(Platform::Point)> completion);
    /// Ignored without a point or before load.
    void setScrollPosition(std::optional<Platform::Point> point);

    void didDropResource(const std::string& resourceId, Platform::Point point) override;

private:
    void pageDidFinishLoading();
    void run(ScriptCall call, std::function<void(Platform::Point)> scrollCompletion = {});
    void textDidChange(const std::string& text);

    std::weak_ptr<MonacoViewControllerDelegate> delegate_;
    std::unique_ptr<CodeEditorModel> model_;
    QWebEngineProfile* profile_ = nullptr;
    PageBridge* bridge_ = nullptr;
    TNCodeEditorWebView* webView_ = nullptr;
};

}
