#pragma once

#include <TNTailwind/editors/ShadowModel.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace TNZelvoInspector {

/// One published value with the phase of the edit it belongs to.
struct ShadowEdit {
    TNZelvoExtensions::TNThemeShadowValue value;
    TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed;
};

/// The shadow editor of a theme shadow property. The layers, their selection, the colour well and the editing
/// operations are the theme editors' shadow model (`editor`, shared with their layer list, fields and preview),
/// set to an 80-point preview; this model turns each of its rebuilt values into the property's value, carrying
/// `themeShadowName`. Main thread only.
class ShadowModel {
    struct Key {
        explicit Key() = default;
    };

public:
    using Shadow = TNTailwind::ShadowModel::Shadow;
    using Layers = TNTailwind::ShadowModel::Layers;
    static constexpr double previewSize = 80;
    static constexpr double cornerRadius = 10;

    /// One default layer (outer, black at 30 %, radius 15, offset (0, 3)), selected; nothing published yet.
    static std::shared_ptr<ShadowModel> make(std::shared_ptr<TNTailwind::EditorColorWell> well = nullptr,
        std::shared_ptr<TNTailwind::EditorColorPanel> panel = nullptr);
    ShadowModel(Key, std::shared_ptr<TNTailwind::ShadowModel> editor);

    const std::shared_ptr<TNTailwind::ShadowModel> editor;
    /// Carried into every published value.
    std::optional<std::string> themeShadowName;
    /// False disables the whole editor.
    bool enabled = true;
    /// The editor's output: new layer ids, dragged and snapped positions.
    Platform::PassthroughSubject<TNZelvoExtensions::TNThemeShadowValue> shadowValueChanged;
    /// The same values with their phase: changing inside a gesture (a handle drag, a slider move, a reordering
    /// drag) and for the first of the two values of a colour that leaves a theme strip; committed otherwise.
    /// A gesture ends with one committed value.
    Platform::PassthroughSubject<ShadowEdit> shadowEdited;

    /// Opens a gesture; the outermost end publishes the committed value. The views call these.
    void beginGesture() { ++gestures_; }
    void endGesture();

    Layers shadows() const { return editor->shadows.value(); }
    /// Refreshes the fill, follows the layers, publishes and keeps the selection valid.
    void setShadows(Layers layers) { editor->shadows = std::move(layers); }
    std::shared_ptr<Shadow> selectedShadow() const { return editor->selectedShadow.value(); }
    void setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme) { editor->theme = std::move(theme); }

    /// A layer's offset with a drag: each axis snapped to 0.1 (2 with `round`), halves away from zero, then
    /// kept within -50...50.
    static std::pair<double, double> position(const Shadow& layer, double dragX, double dragY) { return layer.draggedPosition(dragX, dragY); }
    /// The preview box's fill with the selected layer dragged by the offset.
    TNTailwind::InnerShadowFill makeInnerShadowStyle(double offsetX, double offsetY) const { return editor->makeInnerShadowStyle(offsetX, offsetY); }
    void ensureSelection() { editor->validateSelection(); }
    void addShadow() { editor->addShadow(); }
    void removeShadow(const Shadow& layer) { editor->removeShadow(layer); }
    void editColor(const std::shared_ptr<Shadow>& layer) { editor->editColor(layer); }
    void colorChanged() { editor->colorChanged(); }
    void rebindColorWell() { editor->resyncWell(); }
    void publishShadowValue() { editor->publish(); }

    /// The editor layers of a stored value: fresh ids, the values copied, no drag.
    static Layers layers(const TNZelvoExtensions::TNThemeShadowValue& value);
    /// The property's value of a rebuilt theme shadow's layers (new ids) under `name`.
    static TNZelvoExtensions::TNThemeShadowValue value(const TNTailwind::Shadow& shadow, std::optional<std::string> name);

private:
    class PhasedWell;
    void received(const TNTailwind::Shadow& shadow);

    Platform::AnyCancellable editorSub_;
    int gestures_ = 0;
    /// Values still to go out as changing before the edit that sends them ends.
    int changingValues_ = 0;
};

}
