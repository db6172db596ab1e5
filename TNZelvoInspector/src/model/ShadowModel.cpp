/*
 * Adapts the Tailwind shadow editor to the inspector's own shadow values and marks each outgoing
 * edit as changing or committed. make wraps the colour well, builds the editor around the wrapper
 * and subscribes to the editor, whose shadows then reach received and go out through two
 * publishers. The phase depends on two counters: gestures_ for open drags, and changingValues_,
 * which the wrapped well raises around a colour change. The static layers and value functions
 * convert between the editor's layers and the theme value.
 */
#include "TNZelvoInspector/ShadowModel.h"

#include <TNTailwind/theme/Shadow.h>

namespace TNZelvoInspector {

/// Stands between the editor and the real well: a user's colour that detaches the selected layer from a theme
/// strip publishes twice, and the first of the two goes out as changing.
class ShadowModel::PhasedWell final : public TNTailwind::EditorColorWell {
public:
    PhasedWell(std::shared_ptr<TNTailwind::EditorColorWell> well)
        : well_(std::move(well))
    {
    }

    // Weak because the model holds the editor, which was built around this well; a strong pointer
    // could close a cycle. It is empty until make fills it in.
    std::weak_ptr<ShadowModel> owner;

    Platform::Color color() const override { return well_ ? well_->color() : color_; }
    void setColor(const Platform::Color& color) override
    {
        if (well_)
            well_->setColor(color);
        else
            color_ = color;
    }
    void activate(bool exclusive) override
    {
        if (well_)
            well_->activate(exclusive);
    }
    Platform::AnyCancellable observeColor(std::function<void()> handler) override
    {
        // The owner is copied when observing starts, not when the colour changes. An observation
        // begun before owner is set therefore keeps an empty pointer and just runs the handler.
        auto phased = [weak = owner, handler = std::move(handler)] {
            auto self = weak.lock();
            auto selected = self ? self->selectedShadow() : nullptr;
            // A layer with a colorId is still tied to a theme strip. The count of 1 covers the
            // first publish made inside handler, and received uses it up, so the second publish
            // goes out as committed.
            if (self && selected && selected->colorId.value())
                self->changingValues_ = 1;
            handler();
            // Clears a count that handler did not use, so that a later unrelated edit is not
            // marked as changing.
            if (self)
                self->changingValues_ = 0;
        };
        if (well_)
            return well_->observeColor(std::move(phased));
        observer_ = std::make_shared<std::function<void()>>(std::move(phased));
        return Platform::AnyCancellable([this] { observer_.reset(); });
    }

private:
    std::shared_ptr<TNTailwind::EditorColorWell> well_;
    Platform::Color color_;
    std::shared_ptr<std::function<void()>> observer_;
};

std::shared_ptr<ShadowModel> ShadowModel::make(std::shared_ptr<TNTailwind::EditorColorWell> well, std::shared_ptr<TNTailwind::EditorColorPanel> panel)
{
    // Built before the editor and the model because both need it; the owner can be set only once
    // the model exists.
    auto phased = std::make_shared<PhasedWell>(std::move(well));
    auto editor = TNTailwind::ShadowModel::make(phased, std::move(panel));
    auto model = std::make_shared<ShadowModel>(Key {}, editor);
    phased->owner = model;
    // The editor observed the well before it knew its owner: observe again through the owner.
    editor->resyncWell();
    std::weak_ptr<ShadowModel> weak = model;
    // The subscription is stored in the model itself, so the callback holds it weakly to avoid
    // keeping the model alive for good.
    model->editorSub_ = editor->shadowValueChanged.sink([weak](const std::shared_ptr<TNTailwind::Shadow>& shadow) {
        auto self = weak.lock();
        if (self && shadow)
            self->received(*shadow);
    });
    return model;
}

// Runs for each shadow the editor publishes. An open gesture takes precedence and leaves
// changingValues_ alone; otherwise one pending count is spent per publish. With the count at 1,
// two publishes in a row give changing, then committed.
void ShadowModel::received(const TNTailwind::Shadow& shadow)
{
    auto published = value(shadow, themeShadowName);
    auto phase = TNZelvoExtensions::EditPhase::committed;
    if (gestures_ > 0) {
        phase = TNZelvoExtensions::EditPhase::changing;
    } else if (changingValues_ > 0) {
        --changingValues_;
        phase = TNZelvoExtensions::EditPhase::changing;
    }
    // Listeners of the plain value hear first, then those that need the phase; the value is moved
    // away in the second send, so this order must stay.
    shadowValueChanged.send(published);
    shadowEdited.send(ShadowEdit { std::move(published), phase });
}

// Gestures can nest, and just the outermost end publishes. With two open, the first call drops the
// count to 1 and stays silent. The count is already 0 when publish runs, so received treats that
// value as committed. A call with no open gesture does nothing.
void ShadowModel::endGesture()
{
    if (gestures_ == 0)
        return;
    if (--gestures_ == 0)
        editor->publish();
}

ShadowModel::ShadowModel(Key, std::shared_ptr<TNTailwind::ShadowModel> editorModel)
    : editor(std::move(editorModel))
{
    editor->size = previewSize;
    editor->radius = cornerRadius;
}

// Makes new layer objects, so editing them leaves the given value untouched. Null entries are
// dropped, which means positions may differ from those in the source.
ShadowModel::Layers ShadowModel::layers(const TNZelvoExtensions::TNThemeShadowValue& value)
{
    Layers layers;
    for (const auto& shadow : value.shadows) {
        if (shadow)
            layers.push_back(std::make_shared<Shadow>(shadow->inner, shadow->color, shadow->colorId, shadow->radius, shadow->x, shadow->y));
    }
    return layers;
}

// Takes a snapshot of each layer's present fields, again without null layers. The name is passed
// in because the editor's shadow is not asked for one.
TNZelvoExtensions::TNThemeShadowValue ShadowModel::value(const TNTailwind::Shadow& shadow, std::optional<std::string> name)
{
    std::vector<std::shared_ptr<TNZelvoExtensions::TNThemeShadowValue::Shadow>> layers;
    for (const auto& layer : shadow.shadows) {
        if (layer) {
            layers.push_back(std::make_shared<TNZelvoExtensions::TNThemeShadowValue::Shadow>(layer->inner.value(), layer->color.value(),
                layer->colorId.value(), layer->radius.value(), layer->x.value(), layer->y.value()));
        }
    }
    return TNZelvoExtensions::TNThemeShadowValue(std::move(name), std::move(layers));
}

}
