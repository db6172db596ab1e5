#pragma once
// The page defaults editor without widgets: one PageBackgroundModel per page item (the theme's own page and the
// base page), each a light and a dark colour control bound to the page's background colour, and the editor's
// rule that the base page is read-only while the base settings are locked. Attaching writes and announces
// nothing; each later change of a control writes the part it changed. Interface thread only.

#include "TNTailwind/editors/InspectorColorModel.h"
#include "TNTailwind/editors/ThemeColorValueBinding.h"

#include <Platform/Cancellable.h>

#include <memory>

namespace TNTailwind {

class Page;
class ZelvoTheme;

class PageBackgroundModel {
public:
    PageBackgroundModel() = default;
    PageBackgroundModel(const PageBackgroundModel&) = delete;
    PageBackgroundModel& operator=(const PageBackgroundModel&) = delete;

    /// Attaches to the theme (held weakly) and the page: loads both controls from the page's background colour
    /// and follows their later changes into it. Without a theme the model stays detached: it shows nothing and
    /// never writes.
    void setup(const std::shared_ptr<ZelvoTheme>& theme, std::shared_ptr<Page> page);

    std::shared_ptr<ZelvoTheme> theme() const { return theme_.lock(); }
    /// Attached and its theme still there: the editor shows the box.
    bool isAttached() const { return !theme_.expired(); }

    bool readOnly() const { return readOnly_; }
    /// Also sets both controls' read-only flag.
    void setReadOnly(bool readOnly);

    const std::shared_ptr<InspectorColorModel> colorModel = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> colorModelDark = std::make_shared<InspectorColorModel>();

private:
    std::weak_ptr<ZelvoTheme> theme_;
    ThemeColorValueBinding binding_;
    bool readOnly_ = false;
};

/// The two page background models of the page defaults editor: the theme's own page, always editable, and the
/// base page, read-only while the theme's base settings are locked (followed live).
class PageEditorModel {
public:
    explicit PageEditorModel(const std::shared_ptr<ZelvoTheme>& theme);
    PageEditorModel(const PageEditorModel&) = delete;
    PageEditorModel& operator=(const PageEditorModel&) = delete;

    PageBackgroundModel customPageBackgroundModel;
    PageBackgroundModel themePageBackgroundModel;

private:
    Platform::AnyCancellable canEditBaseSettings_;
};

}
