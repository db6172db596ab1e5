/*
 * Connects the shadow page to the editor model: it finds the chosen shadow by id, stores it as the
 * selection and builds a ShadowView from the shadow together with the model's shadowModel.
 */
#include "TNTailwindUI/ShadowEditorView.h"

#include "TNTailwindUI/ShadowEditor.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <QVBoxLayout>

namespace TNTailwindUI {

ShadowEditorView::ShadowEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    QWidget* parent)
    : ThemeItemPageView(std::move(theme), std::move(model), TNTailwind::ThemeItemPage::shadows, parent)
{
    refresh();
}

std::string ShadowEditorView::selectedId() const
{
    auto shadow = model()->selectedShadow.value();
    return shadow ? shadow->id : std::string();
}

void ShadowEditorView::select(const std::string& id)
{
    // The theme's own shadows are searched first, so they win over base shadows with the same id.
    // An unknown id stores null and clears the selection.
    std::shared_ptr<TNTailwind::Shadow> found;
    for (const auto& list : { theme()->shadows.value(), theme()->baseShadows.value() })
        for (const auto& shadow : list)
            if (!found && shadow->id == id)
                found = shadow;
    model()->selectedShadow = found;
}

// Each selection builds a new shadow model: the detail follows the model, which changes with every selection.
const void* ShadowEditorView::detailKey() const
{
    // Checked first, so that a shadow model still present without a selected shadow gives no key.
    if (!model()->selectedShadow.value())
        return nullptr;
    return model()->shadowModel.value().get();
}

QWidget* ShadowEditorView::makeDetail(QWidget*& content)
{
    auto shadow = model()->selectedShadow.value();
    auto shadowModel = model()->shadowModel.value();
    // Both parts are needed. The key above is null in just these cases, so a key and a detail
    // exist together.
    if (!shadow || !shadowModel)
        return nullptr;
    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    detail_ = new ShadowView(shadow, shadowModel, theme(), detail);
    detail_->setContentsMargins(20, 20, 20, 20);
    column->addWidget(detail_);
    column->addStretch(1);
    // The content is the editor itself; the returned wrapper adds the stretch that holds it at the
    // top.
    content = detail_;
    return detail;
}

}
