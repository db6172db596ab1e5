/*
 * Edits a list of shadow layers, one of them selected, and sends the list out as a theme shadow
 * when it changes. A layer's field change raises its shadowChanged, upon which the model resyncs
 * the colour well and publishes. Assigning the list subscribes to its layers anew, publishes and
 * repairs the selection. A drag lives in xDrag and yDrag until dragEnded() moves it into x and y.
 * Models come from make(), because the subscriptions need weak_from_this(), which is still empty
 * in the constructor.
 */
#include "TNTailwind/editors/ShadowModel.h"

#include "TNTailwind/ZelvoTheme.h"

#include <TNZelvoExtensions/NumberHelpers.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace TNTailwind {

namespace {

// The model's own well when the host gives none: it keeps a colour and never reports a change.
class HiddenColorWell final : public EditorColorWell {
public:
    Platform::Color color() const override { return color_; }
    void setColor(const Platform::Color& color) override { color_ = color; }
    void activate(bool) override { }
    Platform::AnyCancellable observeColor(std::function<void()>) override { return {}; }

private:
    Platform::Color color_;
};

double snapped(double value, bool coarse)
{
    // The step is 2 when coarse and 0.1 otherwise. NaN becomes 0 because std::clamp would let it
    // through, and clamping last holds the result to offsetLimit.
    double result = TNZelvoExtensions::rounded(value, coarse ? 2.0 : 0.1);
    if (std::isnan(result))
        return 0;
    return std::clamp(result, -ShadowModel::offsetLimit, ShadowModel::offsetLimit);
}

}

ShadowModel::Shadow::Shadow(bool inner, Platform::Color color, std::optional<std::string> colorId, double radius, double x, double y)
    : id(newItemId())
{
    // While this scope lives fieldDidChange() returns early, so filling in the fields announces
    // nothing.
    DecodingScope quiet(*this);
    this->inner = inner;
    this->color = color;
    this->colorId = std::move(colorId);
    this->radius = radius;
    this->x = x;
    this->y = y;
}

// Takes over the six values only; the id is a new one from newItemId().
ShadowModel::Shadow::Shadow(const ShadowLayer& layer)
    : Shadow(layer.inner.value(), layer.color.value(), layer.colorId.value(), layer.radius.value(), layer.x.value(), layer.y.value())
{
}

void ShadowModel::Shadow::fieldDidChange(const void*)
{
    if (isDecoding())
        return;
    // A layer being made or destroyed has no owner yet; only a shared layer announces itself.
    if (auto self = weak_from_this().lock())
        shadowChanged.send(self);
}

// The strip named by colorId wins over the stored colour. Without a theme, or when the theme does
// not know the id, the stored colour is used.
Platform::Color ShadowModel::Shadow::resolvedColor(const ZelvoTheme* theme) const
{
    auto strip = colorId.value();
    if (strip && theme)
        if (auto found = theme->colorStrip(*strip))
            return found->color.value();
    return color.value();
}

// Follows the layer's own round flag, which dragChanged() sets. Stored positions are snapped here
// too, even when dx and dy are 0.
std::pair<double, double> ShadowModel::Shadow::draggedPosition(double dx, double dy) const
{
    return { snapped(x.value() + dx, round), snapped(y.value() + dy, round) };
}

bool operator==(const ShadowModel::Shadow& a, const ShadowModel::Shadow& b)
{
    // The id counts, so two layers that merely look alike differ. The drag offsets count as well,
    // while round does not.
    return a.id == b.id && a.inner.value() == b.inner.value() && a.color.value() == b.color.value() && a.colorId.value() == b.colorId.value()
        && a.radius.value() == b.radius.value() && a.x.value() == b.x.value() && a.y.value() == b.y.value() && a.xDrag == b.xDrag
        && a.yDrag == b.yDrag;
}

std::shared_ptr<ShadowModel> ShadowModel::make(std::shared_ptr<EditorColorWell> well, std::shared_ptr<EditorColorPanel> panel)
{
    auto model = std::make_shared<ShadowModel>(Key {}, std::move(well), std::move(panel));
    // The constructor stored its placeholder quietly, so the subscription to that layer is made
    // here.
    model->subscribeToShadows();
    return model;
}

ShadowModel::ShadowModel(Key, std::shared_ptr<EditorColorWell> well, std::shared_ptr<EditorColorPanel> panel)
    : well_(well ? std::move(well) : std::make_shared<HiddenColorWell>())
    , panel_(std::move(panel))
{
    // The placeholder: stored quietly, as the initial state, without the reaction of an assignment.
    DecodingScope quiet(*this);
    auto placeholder = std::make_shared<Shadow>(false, Platform::Color { 0, 0, 0, 0.3 }, std::nullopt, 15, 0, 3);
    shadows = Layers { placeholder };
    selectedShadow = placeholder;
}

ShadowModel::~ShadowModel()
{
    wellObserver_.cancel();
    shadowSubs_.clear();
}

void ShadowModel::fieldDidChange(const void* field)
{
    // Only the list itself causes a reaction. Storing innerShadowStyle or selectedShadow ends
    // here, so the steps below do not start this one again.
    if (isDecoding() || field != &shadows)
        return;
    innerShadowStyle = makeInnerShadowStyle(0, 0);
    subscribeToShadows();
    publish();
    validateSelection();
}

void ShadowModel::subscribeToShadows()
{
    // Layers that have left the list stop reporting, and those that stay are not subscribed to
    // twice. The sinks hold the model weakly, since the model owns them and a strong pointer would
    // keep it alive forever.
    shadowSubs_.clear();
    std::weak_ptr<ShadowModel> weak = weak_from_this();
    for (const auto& layer : shadows.value()) {
        shadowSubs_.push_back(layer->shadowChanged.sink([weak](const auto&) {
            if (auto self = weak.lock()) {
                self->resyncWell();
                self->publish();
            }
        }));
    }
}

ShadowModel::Layers ShadowModel::innerShadows() const
{
    Layers result;
    for (const auto& layer : shadows.value())
        if (layer->inner.value())
            result.push_back(layer);
    return result;
}

ShadowModel::Layers ShadowModel::outerShadows() const
{
    Layers result;
    for (const auto& layer : shadows.value())
        if (!layer->inner.value())
            result.push_back(layer);
    return result;
}

InnerShadowFill ShadowModel::makeInnerShadowStyle(double dx, double dy) const
{
    InnerShadowFill fill;
    auto selected = selectedShadow.value();
    for (const auto& layer : innerShadows()) {
        // Only the selected layer is shifted by dx and dy; the other inner layers keep their
        // stored positions.
        bool dragged = selected && *layer == *selected;
        auto [x, y] = layer->draggedPosition(dragged ? dx : 0, dragged ? dy : 0);
        fill.shadows.push_back({ layer->color.value(), layer->radius.value(), x, y });
    }
    return fill;
}

void ShadowModel::validateSelection()
{
    auto list = shadows.value();
    auto selected = selectedShadow.value();
    // An empty list offers nothing to select, so selectedShadow is left as it is.
    if (list.empty())
        return;
    if (selected && std::any_of(list.begin(), list.end(), [&](const auto& layer) { return *layer == *selected; }))
        return;
    selectedShadow = list.front();
    resyncWell();
}

void ShadowModel::addShadow()
{
    auto layer = std::make_shared<Shadow>(false, Platform::Color { 0, 0, 0, 1 }, std::nullopt, 15, 0, 3);
    auto list = shadows.value();
    list.push_back(layer);
    // The copy is changed and assigned as a whole, because the subscribing and publishing in
    // fieldDidChange() hang on that assignment. The selection is set separately:
    // validateSelection() keeps an older one that is still listed.
    shadows = std::move(list);
    selectedShadow = layer;
    resyncWell();
}

void ShadowModel::removeShadow(const Shadow& layer)
{
    // A copy first: `layer` may be one of the list's own layers, released by the erase.
    auto list = shadows.value();
    auto keep = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.get() == &layer; });
    // Found by address, since this is about the object's lifetime; the erase below compares by
    // value, so an equal copy passed as `layer` also removes its original.
    std::shared_ptr<Shadow> hold = keep == list.end() ? nullptr : *keep;
    std::erase_if(list, [&](const auto& item) { return *item == layer; });
    shadows = std::move(list);
    validateSelection();
    innerShadowStyle = makeInnerShadowStyle(0, 0);
}

// A null layer clears the selection; the well then keeps its colour and colorChanged() does
// nothing.
void ShadowModel::select(const std::shared_ptr<Shadow>& layer)
{
    selectedShadow = layer;
    resyncWell();
}

void ShadowModel::editColor(const std::shared_ptr<Shadow>& layer)
{
    select(layer);
    well_->activate(true);
}

void ShadowModel::colorChanged()
{
    auto selected = selectedShadow.value();
    if (!selected)
        return;
    // A colour picked by hand ends the link to a strip. With colorId left in place,
    // resolvedColor() would go on returning the strip's colour.
    if (selected->colorId.value())
        selected->colorId = std::nullopt;
    selected->color = panel_ ? panel_->color() : well_->color();
    objectWillChange.send();
    if (selected->inner.value())
        innerShadowStyle = makeInnerShadowStyle(0, 0);
}

void ShadowModel::publish()
{
    std::vector<std::shared_ptr<ShadowLayer>> layers;
    for (const auto& layer : shadows.value()) {
        // The pending drag is added to what is sent but not stored: an x of 3 with an xDrag of 10
        // goes out as the snapped 13.
        auto [x, y] = layer->draggedPosition(layer->xDrag, layer->yDrag);
        layers.push_back(std::make_shared<ShadowLayer>(layer->inner.value(), x, y, layer->radius.value(), layer->color.value(), layer->colorId.value()));
    }
    shadowValueChanged.send(std::make_shared<TNTailwind::Shadow>("name", std::move(layers)));
}

void ShadowModel::resyncWell()
{
    // The observer is cancelled before the colour is set. Otherwise loading a layer's colour could
    // come back as a colorChanged(), which would drop that layer's colorId.
    wellObserver_.cancel();
    if (auto selected = selectedShadow.value())
        well_->setColor(selected->color.value());
    std::weak_ptr<ShadowModel> weak = weak_from_this();
    wellObserver_ = well_->observeColor([weak] {
        if (auto self = weak.lock())
            self->colorChanged();
    });
}

// Reads a decimal or hexadecimal number with an optional sign and gives 0 for text it cannot read:
// "-0x1F" is -31 and "12px" is 0.
double ShadowModel::readPosition(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    auto format = std::chars_format::general;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
    }
    // A sign of its own was taken above: a second one, or a space, leaves the text unreadable.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return 0;
    // Read as a float and widened later, so "0.1" ends up as about 0.1000000015.
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    // Infinity, not-a-number and values beyond the float range would pass the clamp of the drag or reach the
    // theme's JSON, which holds no such number: they read as unreadable text.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return 0;
    return negative ? -double(value) : double(value);
}

std::string ShadowModel::positionText(const Shadow& layer, Axis axis, double dx, double dy)
{
    // Goes through the same snapping and limit as publish(), so the text agrees with the position
    // sent for equal offsets.
    auto [x, y] = layer.draggedPosition(dx, dy);
    return TNZelvoExtensions::dp1(axis == Axis::x ? x : y);
}

void ShadowModel::setPosition(const std::shared_ptr<Shadow>& layer, Axis axis, std::string_view text)
{
    if (!layer)
        return;
    // Stored as read, even beyond offsetLimit; draggedPosition() snaps and limits the value when
    // it is shown or published.
    double value = readPosition(text);
    if (axis == Axis::x)
        layer->x = value;
    else
        layer->y = value;
    innerShadowStyle = makeInnerShadowStyle(0, 0);
}

void ShadowModel::setBlur(const std::shared_ptr<Shadow>& layer, double radius)
{
    if (!layer)
        return;
    layer->radius = radius;
    // Outer layers have no part in the inner style, so only an inner one calls for a rebuild.
    if (layer->inner.value())
        innerShadowStyle = makeInnerShadowStyle(0, 0);
}

void ShadowModel::moveLayer(const Shadow& dragged, const Shadow& destination)
{
    auto list = shadows.value();
    auto from = std::find_if(list.begin(), list.end(), [&](const auto& layer) { return *layer == dragged; });
    auto to = std::find_if(list.begin(), list.end(), [&](const auto& layer) { return *layer == destination; });
    if (from == list.end() || to == list.end())
        return;
    auto i = std::distance(list.begin(), from);
    auto j = std::distance(list.begin(), to);
    // Moving one element to the insertion offset j + 1 (forward) or j (backward) leaves it at index j.
    auto moving = list[std::size_t(i)];
    // Both indices were taken before the erase. In a, b, c, d, moving a onto c has i = 0 and j = 2
    // and gives b, c, a, d; moving d onto b gives a, d, b, c.
    list.erase(list.begin() + i);
    list.insert(list.begin() + j, std::move(moving));
    shadows = std::move(list);
}

void ShadowModel::dragChanged(double dx, double dy, bool coarse)
{
    auto selected = selectedShadow.value();
    if (!selected)
        return;
    selected->round = coarse;
    // dx and dy are totals since the drag began, not steps, because x and y keep their starting
    // values. These assignments do not announce themselves, hence the explicit publish().
    selected->xDrag = dx;
    selected->yDrag = dy;
    publish();
}

void ShadowModel::dragEnded(double dx, double dy)
{
    auto selected = selectedShadow.value();
    if (!selected)
        return;
    // NaN (a drag from a NaN offset) would pass the clamp; it ends at 0 as the snapping does.
    auto bounded = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, -offsetLimit, offsetLimit); };
    double x = bounded(selected->x.value() + dx);
    double y = bounded(selected->y.value() + dy);
    // The offsets are cleared before x and y are stored, since storing x publishes at once. With x
    // = 3 and a drag of 10, an xDrag left standing would send 23 instead of 13.
    selected->xDrag = 0;
    selected->yDrag = 0;
    selected->x = x;
    selected->y = y;
    innerShadowStyle = makeInnerShadowStyle(0, 0);
}

void ShadowModel::toggleInner()
{
    auto selected = selectedShadow.value();
    if (!selected)
        return;
    selected->inner = !selected->inner.value();
    // Rebuilt in both directions, because a layer that stops being inner has to leave the style
    // too.
    innerShadowStyle = makeInnerShadowStyle(0, 0);
}

}
