#pragma once
// The shadow model's colour well and panel on the shared Qt colour panel: a well that is never shown, whose
// activation opens the panel and whose observer hears the colours the user picks there.

#include <TNTailwind/editors/ShadowModel.h>

#include <memory>

namespace TNZelvoExtensionsUI {
class ColorWell;
}

namespace TNTailwindUI {

class QtEditorColorWell final : public TNTailwind::EditorColorWell {
public:
    QtEditorColorWell();
    ~QtEditorColorWell() override;

    Platform::Color color() const override;
    void setColor(const Platform::Color& color) override;
    /// The shared panel follows one well at a time, so every activation is exclusive.
    void activate(bool exclusive) override;
    Platform::AnyCancellable observeColor(std::function<void()> handler) override;

    TNZelvoExtensionsUI::ColorWell& well() { return *well_; }

private:
    std::unique_ptr<TNZelvoExtensionsUI::ColorWell> well_;
    std::shared_ptr<std::function<void()>> handler_;
};

/// The shared colour panel's current colour.
class QtEditorColorPanel final : public TNTailwind::EditorColorPanel {
public:
    Platform::Color color() const override;
};

}
