#pragma once
// The working copy of one theme shadow's layers that the shadow editor binds to. After every change of a layer
// the model rebuilds a whole shadow value and sends it on shadowValueChanged; the owner writes its layers back
// into the theme shadow. The model also drives a colour well that connects the selected layer to the shared
// colour panel. Main thread only.

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Cancellable.h>
#include <Platform/Color.h>
#include <Platform/PassthroughSubject.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TNTailwind {

class Shadow;
class ShadowLayer;
class ZelvoTheme;

/// A colour well that is never shown: it holds a colour, opens the shared colour panel when activated, and
/// reports the user's colour changes to its observer.
class EditorColorWell {
public:
    virtual ~EditorColorWell() = default;
    virtual Platform::Color color() const = 0;
    /// Sets the colour without reporting it to any observer.
    virtual void setColor(const Platform::Color& color) = 0;
    /// Makes this well the panel's active well (the other wells let go when exclusive) and opens the panel.
    virtual void activate(bool exclusive) = 0;
    /// Runs `handler` after each change of the well's colour by the user; dropping the token detaches it.
    virtual Platform::AnyCancellable observeColor(std::function<void()> handler) = 0;
};

/// The shared colour panel, as far as the model reads it.
class EditorColorPanel {
public:
    virtual ~EditorColorPanel() = default;
    virtual Platform::Color color() const = 0;
};

/// The preview tile's fill: white with the inner layers' shadows, each a colour, a blur radius and an offset.
struct InnerShadowFill {
    struct InnerShadow {
        Platform::Color color;
        double radius = 0;
        double x = 0;
        double y = 0;
        friend bool operator==(const InnerShadow&, const InnerShadow&) = default;
    };
    Platform::Color fill { 1, 1, 1, 1 };
    std::vector<InnerShadow> shadows;
    bool isPlainWhite() const { return shadows.empty(); }
    friend bool operator==(const InnerShadowFill&, const InnerShadowFill&) = default;
};

class ShadowModel final : public ThemeItem, public std::enable_shared_from_this<ShadowModel> {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double offsetLimit = 50;

    /// One editable layer. Every write of a published field sends the layer on shadowChanged, also when the
    /// value is unchanged; the drag fields and `round` send nothing.
    class Shadow final : public ThemeItem, public std::enable_shared_from_this<Shadow> {
    public:
        Shadow(bool inner, Platform::Color color, std::optional<std::string> colorId, double radius, double x, double y);
        /// From a theme layer: a new id, the values copied, no drag.
        explicit Shadow(const ShadowLayer& layer);

        std::string id;
        ItemField<bool> inner { *this, false };
        ItemField<Platform::Color> color { *this, Platform::Color {} };
        ItemField<std::optional<std::string>> colorId { *this, std::nullopt };
        ItemField<double> radius { *this, 15 };
        ItemField<double> x { *this, 0 };
        ItemField<double> y { *this, 3 };
        double xDrag = 0;
        double yDrag = 0;
        /// Coarse snapping (steps of 2 instead of 0.1) while a drag asks for it.
        bool round = false;
        Platform::PassthroughSubject<std::shared_ptr<Shadow>> shadowChanged;

        /// The strip's colour when `colorId` names a strip of the theme; the layer's colour otherwise.
        Platform::Color resolvedColor(const ZelvoTheme* theme) const;
        /// The offset with a drag applied: each axis snapped to the nearest step (halves away from zero), then
        /// kept within -50...50.
        std::pair<double, double> draggedPosition(double dx, double dy) const;

        /// Compares id, inner, colour, colour id, radius, offset and drag offset; not `round`.
        friend bool operator==(const Shadow& a, const Shadow& b);

    private:
        void fieldDidChange(const void* field) override;
    };
    using Layers = std::vector<std::shared_ptr<Shadow>>;

    /// A model with one placeholder layer (outer, black at 0.3, radius 15, offset (0, 3)), selected. Without a
    /// well or panel, the model keeps a well of its own that nobody sees.
    static std::shared_ptr<ShadowModel> make(std::shared_ptr<EditorColorWell> well = nullptr, std::shared_ptr<EditorColorPanel> panel = nullptr);
    ShadowModel(Key, std::shared_ptr<EditorColorWell> well, std::shared_ptr<EditorColorPanel> panel);
    ~ShadowModel() override;

    ItemField<double> radius { *this, 10 };
    ItemField<double> size { *this, 150 };
    /// Each rebuilt shadow value; only its layers count.
    Platform::PassthroughSubject<std::shared_ptr<TNTailwind::Shadow>> shadowValueChanged;
    ItemField<std::shared_ptr<ZelvoTheme>> theme { *this, nullptr };
    /// Writing the list refreshes the fill, follows the new layers, publishes and validates the selection.
    ItemField<Layers> shadows { *this, {} };
    ItemField<std::shared_ptr<Shadow>> selectedShadow { *this, nullptr };
    ItemField<InnerShadowFill> innerShadowStyle { *this, InnerShadowFill {} };

    Layers innerShadows() const;
    Layers outerShadows() const;
    InnerShadowFill makeInnerShadowStyle(double dx, double dy) const;
    /// Keeps a selection that is one of `shadows`; otherwise selects the first layer (an empty list keeps the
    /// selection as it is).
    void validateSelection();
    /// Appends a new layer (outer, opaque black, radius 15, offset (0, 3)) and selects it.
    void addShadow();
    /// Removes every layer equal to the given one.
    void removeShadow(const Shadow& layer);
    void select(const std::shared_ptr<Shadow>& layer);
    /// Selects the layer and opens the colour panel on it.
    void editColor(const std::shared_ptr<Shadow>& layer);
    /// Takes the panel's colour into the selected layer (a layer that followed a theme colour stops following it).
    void colorChanged();
    /// Rebuilds the shadow value from the layers (new layer ids, dragged offsets) and sends it.
    void publish();
    /// Detaches the well's observation, sets the well to the selected layer's colour and observes it again.
    void resyncWell();

    EditorColorWell& well() { return *well_; }

    // The editing operations of the layer list, the layer controls and the preview.

    enum class Axis { x, y };
    /// A position field's text as a number: the whole text read as a 32-bit float (decimal or hexadecimal,
    /// optional sign and exponent); anything else, and a value that is not finite, reads as 0.
    static double readPosition(std::string_view text);
    /// What a position field shows: the offset with the drag, snapped and kept in range, to one decimal.
    static std::string positionText(const Shadow& layer, Axis axis, double dx, double dy);
    /// A position field's edit: the value stored as read (no snapping or bounds), then the fill refreshed.
    void setPosition(const std::shared_ptr<Shadow>& layer, Axis axis, std::string_view text);
    /// The blur slider: the layer's radius, and the fill when the layer is inner.
    void setBlur(const std::shared_ptr<Shadow>& layer, double radius);
    /// Moves `dragged` to the index of `destination` (the layers between shift by one); nothing when either is
    /// not in the list.
    void moveLayer(const Shadow& dragged, const Shadow& destination);

    /// A drag step on the preview, in offset units: the selected layer's step and drag offset, then a publish.
    void dragChanged(double dx, double dy, bool coarse);
    /// The drag's end: the selected layer takes its offset plus the drag, kept in range but not snapped.
    void dragEnded(double dx, double dy);
    /// Turns the selected layer from outer to inner or back.
    void toggleInner();
    /// Offset units to points on the preview tile and back.
    double pointsFromOffset(double offset) const { return offset * size.value() / 100; }
    double offsetFromPoints(double points) const { return points * 100 / size.value(); }

private:
    void fieldDidChange(const void* field) override;
    void subscribeToShadows();

    std::shared_ptr<EditorColorWell> well_;
    std::shared_ptr<EditorColorPanel> panel_;
    std::vector<Platform::AnyCancellable> shadowSubs_;
    Platform::AnyCancellable wellObserver_;
};

}
