#pragma once
// The shadow page: the custom and theme box shadows, and the detail of the selected shadow, shown while the
// selection model holds both the shadow and the shadow model it built for it.

#include "TNTailwindUI/ShadowEditor.h"
#include "TNTailwindUI/ThemeItemPageView.h"

#include <QPointer>

namespace TNTailwindUI {

class ShadowEditorView final : public ThemeItemPageView {
public:
    ShadowEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        QWidget* parent = nullptr);

    /// The selected shadow's detail, or null.
    ShadowView* shadowDetail() const { return detail_; }

protected:
    std::string selectedId() const override;
    void select(const std::string& id) override;
    const void* detailKey() const override;
    QWidget* makeDetail(QWidget*& content) override;

private:
    QPointer<ShadowView> detail_;
};

}
