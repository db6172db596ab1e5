/*
 * Ties a page's background colour to a pair of colour models, once for the theme's page and once
 * for its base page. The base page's models turn read-only whenever the theme stops allowing edits
 * of base settings.
 */
#include "TNTailwind/editors/PageBackgroundModel.h"

#include "TNTailwind/ZelvoTheme.h"

namespace TNTailwind {

void PageBackgroundModel::setup(const std::shared_ptr<ZelvoTheme>& theme, std::shared_ptr<Page> page)
{
    theme_ = theme;
    // Unbound ahead of the null test, so that a missing theme or page leaves no tie to the
    // previous page.
    binding_.unbind();
    if (!theme || !page)
        return;
    binding_.bind(*theme, colorModel, colorModelDark, [page] { return page->backgroundColor(); },
        [page](ThemeColorValueBinding::Value value) { page->setBackgroundColor(std::move(value)); });
}

void PageBackgroundModel::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    colorModel->readOnly = readOnly;
    colorModelDark->readOnly = readOnly;
}

PageEditorModel::PageEditorModel(const std::shared_ptr<ZelvoTheme>& theme)
{
    // Without a theme both models stay unbound and nothing is subscribed.
    if (!theme)
        return;
    customPageBackgroundModel.setup(theme, theme->page.value());
    themePageBackgroundModel.setup(theme, theme->basePage.value());
    // The field's publisher delivers the current value first, which sets the starting state.
    canEditBaseSettings_ = theme->canEditBaseSettings.publisher().sink([this](bool canEdit) { themePageBackgroundModel.setReadOnly(!canEdit); });
}

}
