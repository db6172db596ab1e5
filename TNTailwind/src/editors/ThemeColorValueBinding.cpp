/*
 * Ties one optional theme colour, reached through a getter and a setter, to two inspector colour
 * models, one for light and one for dark. Binding first loads both models from the stored value,
 * then subscribes to their strip and brightness; each later edit rereads the stored value,
 * replaces one part and writes it back. The load must come before the subscriptions, or showing a
 * colour would count as editing it.
 */
#include "TNTailwind/editors/ThemeColorValueBinding.h"

#include "TNTailwind/ZelvoTheme.h"

#include <Platform/PublisherFilters.h>

namespace TNTailwind {

using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

enum class Part { lightStrip, lightShade, darkStrip, darkShade };

void load(const ZelvoTheme& theme, InspectorColorModel& model, const std::optional<std::string>& id, std::optional<Brightness> shade)
{
    auto strip = theme.colorStrip(id.value_or(ColorStrip::noneId()));
    if (!strip) {
        // A strip the theme lacks (for now) is shown as no colour; its reference stays stored.
        model.colorStrip = ColorStrip::none();
        model.brightness = Brightness::fiveHunred;
        return;
    }
    model.colorStrip = strip;
    model.brightness = shade.value_or(Brightness::fiveHunred);
}

}

// A null strip is stored under the same id as the "none" strip, so both mean no colour.
std::string ThemeColorValueBinding::storedId(const std::shared_ptr<ColorStrip>& strip)
{
    return strip ? strip->standardizedColorName() : ColorStrip::noneId();
}

void ThemeColorValueBinding::unbind()
{
    subs_.clear();
}

void ThemeColorValueBinding::bind(const ZelvoTheme& theme, const std::shared_ptr<InspectorColorModel>& light,
    const std::shared_ptr<InspectorColorModel>& dark, Get get, Set set)
{
    // Earlier subscriptions go before the models are loaded; otherwise the load below would be
    // written through the previous binding's setter.
    subs_.clear();

    Value value = get();
    load(theme, *light, value ? std::optional(value->colorStripId) : std::nullopt, value ? std::optional(value->shade) : std::nullopt);
    load(theme, *dark, value ? value->darkColorStripId : std::nullopt, value ? value->darkShade : std::nullopt);

    // Held weakly so that the subscriptions do not keep the two models alive.
    std::weak_ptr<InspectorColorModel> weakLight = light, weakDark = dark;
    auto write = [get, set, weakLight, weakDark](Part part, const std::shared_ptr<ColorStrip>& strip, Brightness shade) {
        TNThemeColorValue start;
        // Read afresh for every edit, so parts changed elsewhere since binding are kept.
        if (auto current = get())
            start = *current;
        else {
            // An absent colour starts from what its two controls show.
            auto lightModel = weakLight.lock();
            auto darkModel = weakDark.lock();
            if (lightModel) {
                start.colorStripId = storedId(lightModel->colorStrip.value());
                start.shade = lightModel->brightness.value();
            }
            if (darkModel) {
                start.darkColorStripId = storedId(darkModel->colorStrip.value());
                start.darkShade = darkModel->brightness.value();
            }
        }
        set(start);
        // The setter runs twice per edit, first with the complete starting value and then with the
        // one part replaced.
        auto changed = start;
        switch (part) {
        case Part::lightStrip:
            changed.colorStripId = storedId(strip);
            break;
        case Part::lightShade:
            changed.shade = shade;
            break;
        case Part::darkStrip:
            changed.darkColorStripId = storedId(strip);
            break;
        case Part::darkShade:
            changed.darkShade = shade;
            break;
        }
        set(changed);
    };

    // The publishers deliver their current value on subscription; dropping it keeps binding silent.
    subs_.push_back(Platform::dropFirst(light->colorStrip.publisher()).sink(
        [write](const std::shared_ptr<ColorStrip>& strip) { write(Part::lightStrip, strip, Brightness::fiveHunred); }));
    // The null strip is a filler that the shade cases do not read, just as the strip edits pass a
    // shade that goes unused.
    subs_.push_back(Platform::dropFirst(light->brightness.publisher()).sink([write](Brightness shade) { write(Part::lightShade, nullptr, shade); }));
    subs_.push_back(Platform::dropFirst(dark->colorStrip.publisher()).sink(
        [write](const std::shared_ptr<ColorStrip>& strip) { write(Part::darkStrip, strip, Brightness::fiveHunred); }));
    subs_.push_back(Platform::dropFirst(dark->brightness.publisher()).sink([write](Brightness shade) { write(Part::darkShade, nullptr, shade); }));
}

}
