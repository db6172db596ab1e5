/*
 * Wraps a colour well and the colour panel for the editor, converting between the platform colour
 * and QColor on each read and write. A change in the well runs the single handler that
 * observeColor stored last. The well owns that handler; the returned token keeps only a weak
 * reference.
 */
#include "TNTailwindUI/ShadowColorWell.h"

#include <TNZelvoExtensionsUI/ColorWell.h>

#include <QColorDialog>

namespace TNTailwindUI {

QtEditorColorWell::QtEditorColorWell()
    : well_(std::make_unique<TNZelvoExtensionsUI::ColorWell>())
{
    well_->colorChanging = [this](const QColor&) {
        // A copy: the handler may replace the observation while it runs.
        if (auto handler = handler_)
            (*handler)();
    };
}

QtEditorColorWell::~QtEditorColorWell()
{
    // The well's callback captures this, so it is unhooked before the handler goes.
    well_->colorChanging = {};
    handler_.reset();
}

Platform::Color QtEditorColorWell::color() const { return TNZelvoExtensionsUI::toPlatformColor(well_->color()); }

void QtEditorColorWell::setColor(const Platform::Color& color) { well_->setColor(TNZelvoExtensionsUI::toQColor(color)); }

void QtEditorColorWell::activate(bool) { well_->activate(); }

Platform::AnyCancellable QtEditorColorWell::observeColor(std::function<void()> handler)
{
    auto observation = std::make_shared<std::function<void()>>(std::move(handler));
    handler_ = observation;
    std::weak_ptr<std::function<void()>> weak = observation;
    // Only the observation this token made is detached: a later one stays.
    return Platform::AnyCancellable([this, weak] {
        // The lock comes first: after the well has dropped its handler it fails, and this is not
        // read.
        if (auto current = weak.lock(); current && current == handler_)
            handler_.reset();
    });
}

Platform::Color QtEditorColorPanel::color() const
{
    return TNZelvoExtensionsUI::toPlatformColor(TNZelvoExtensionsUI::ColorPanel::dialog().currentColor());
}

}
