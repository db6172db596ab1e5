#pragma once
// What the font family, font style and shadow pages share: the two-section list column 200 wide, a divider,
// and the detail column of the selected item or "No selection"; the toolbar's add as an action the host puts
// in its window. The detail is built anew for each item selected and disabled while the item is read-only.
// The page follows the theme and the selection model, and brings itself up to date once per turn of the event
// loop.

#include <TNTailwind/editors/ThemeItemSections.h>

#include <Platform/Cancellable.h>

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QVBoxLayout;

namespace TNTailwind {
class TailwindEditorUIModel;
class ZelvoTheme;
}

namespace TNTailwindUI {

class ThemeItemListView;

class ThemeItemPageView : public QWidget {
public:
    static constexpr int listWidth = 200;

    ~ThemeItemPageView() override;

    ThemeItemListView* list() const { return list_; }
    /// "Add Font", "Add Style" or "Add Shadow": a new custom item at the end, the selection kept.
    QAction* toolbarAction() const { return toolbarAction_; }
    /// The detail column's content, or null while "No selection" shows.
    QWidget* detail() const { return detail_; }
    QLabel* noSelectionLabel() const { return noSelection_; }
    /// Brings the list, the selection and the detail to the models now.
    void refresh();

protected:
    ThemeItemPageView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        TNTailwind::ThemeItemPage page, QWidget* parent);

    /// The id of the page's selection in the selection model; empty for none.
    virtual std::string selectedId() const = 0;
    /// Makes the item of `id` (custom or theme) the selection; an empty id clears it.
    virtual void select(const std::string& id) = 0;
    /// What the detail is built for: a change rebuilds it.
    virtual const void* detailKey() const = 0;
    /// The detail of the selection, or null for "No selection". `content` is the part the read-only rule
    /// disables.
    virtual QWidget* makeDetail(QWidget*& content) = 0;

    const std::shared_ptr<TNTailwind::ZelvoTheme>& theme() const { return theme_; }
    const std::shared_ptr<TNTailwind::TailwindEditorUIModel>& model() const { return model_; }

private:
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    std::shared_ptr<TNTailwind::TailwindEditorUIModel> model_;
    TNTailwind::ThemeItemPage page_;
    ThemeItemListView* list_;
    QAction* toolbarAction_;
    QVBoxLayout* detailColumn_;
    QLabel* noSelection_;
    QWidget* detail_ = nullptr;
    QWidget* detailContent_ = nullptr;
    const void* shownKey_ = nullptr;
    bool refreshPending_ = false;
    Platform::AnyCancellable themeWillChange_;
    Platform::AnyCancellable modelWillChange_;
};

}
