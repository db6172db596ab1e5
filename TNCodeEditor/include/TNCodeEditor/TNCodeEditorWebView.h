#pragma once

#include "Platform/Geometry.h"

#include <QWebEngineView>

#include <functional>
#include <string>

namespace TNCodeEditor {

class PageBridge;

/// Receives site resources dropped on the editor.
class TNCodeEditorWebViewDragDelegate {
public:
    virtual ~TNCodeEditorWebViewDragDelegate() = default;
    /// `point` is in the view's logical pixels (CSS pixels at zoom 1).
    virtual void didDropResource(const std::string& resourceId, Platform::Point point) = 0;
};

/// The web view that shows the editor page: its theme follows the palette, and drags of site resources
/// ("com.dizadivevazezor.tavrin.resource.identifier") show a drop cursor and drop through the drag delegate.
/// Other drags are left to the web view.
class TNCodeEditorWebView : public QWebEngineView {
public:
    static constexpr const char* resourceType = "com.dizadivevazezor.tavrin.resource.identifier";

    TNCodeEditorWebView(PageBridge& bridge, QWidget* parent = nullptr);
    ~TNCodeEditorWebView() override;

    TNCodeEditorWebViewDragDelegate* dragDelegate() const { return dragDelegate_; }
    /// Not owned; the owner clears it before it goes away.
    void setDragDelegate(TNCodeEditorWebViewDragDelegate* delegate) { dragDelegate_ = delegate; }

    /// Sends the theme switch for the current palette (nothing happens before the editor exists).
    void updateEditorTheme();
    /// "zelvoDarkTheme" when the palette's window colour is dark, else "zelvoLightTheme".
    std::string editorThemeName() const;

    /// Watches the drag events of the view's children (the page's drawing widget receives them in Qt 6.4).
    void watchChildren();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleDrag(QWidget* receiver, QEvent* event);

    PageBridge& bridge_;
    TNCodeEditorWebViewDragDelegate* dragDelegate_ = nullptr;
    bool dragHasResource_ = false;
};

}
