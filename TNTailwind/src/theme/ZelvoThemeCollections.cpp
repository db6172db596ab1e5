/*
 * Reads and edits the theme's token lists: merging them, finding items by id, and adding,
 * removing, reordering and copying entries. Most kinds have a custom list and a base list, and
 * merged reads put custom items first. An edit works on a copy of one list and hands it to
 * closeEdit, which writes it back and notifies; a request that finds nothing to change returns
 * before that. Lookups by id go through the indexes, which must therefore have followed the last
 * list write. The theme must be owned by a shared_ptr before an edit, because closeEdit calls
 * shared_from_this.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "theme/ItemNames.h"

#include <algorithm>
#include <unordered_set>

namespace TNTailwind {

namespace {

template <class T>
using List = ZelvoTheme::List<T>;
using Subject = ZelvoTheme::Subject ZelvoTheme::*;

// Tells closeEdit whether to run the web-font refresh. Adding, removing and copying pass yes;
// reorders pass no, since the same items remain in the list.
enum class WebFontStep : bool { no, yes };

// Nothing is filtered out, so a name present in both layers appears twice, and a search from the
// front finds the custom item first.
template <class T>
List<T> concatenated(const List<T>& custom, const List<T>& base)
{
    List<T> all;
    // The extra slot lets allSpacings push its auto step without a reallocation: 3 custom and 2
    // base items reserve room for 6.
    all.reserve(custom.size() + base.size() + 1);
    all.insert(all.end(), custom.begin(), custom.end());
    all.insert(all.end(), base.begin(), base.end());
    return all;
}

template <class T>
std::shared_ptr<T> lookup(const ZelvoTheme::Index<T>& index, const std::string& key)
{
    auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

// Only the requested id is lowercased here, so a hit depends on the index having lowercase keys.
// Font families don't come this way: their ids are matched exactly, case included.
template <class T>
std::shared_ptr<T> lookupLowercased(const ZelvoTheme::Index<T>& index, std::string_view id)
{
    return lookup(index, detail::lowercased(id));
}

// Compares ids exactly, unlike the lowercasing index lookups. The iterator belongs to the list
// passed in, so an erase or insert through it must be done on that same list.
template <class T>
typename List<T>::const_iterator findId(const List<T>& list, std::string_view id)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->id == id; });
}

template <class T>
bool containsId(const List<T>& list, std::string_view id)
{
    return findId(list, id) != list.end();
}

template <class T>
bool containsName(const List<T>& list, const std::string& name)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& item) { return item->name.value() == name; });
}

// The end of every edit: the list written back once (its reaction reindexes and, for a base list, checks the
// dirty state), the web-font step, then the kind's subject and themeChanged.
template <class T>
void closeEdit(ZelvoTheme& theme, ItemField<List<T>>& field, List<T> list, Subject kind, WebFontStep step)
{
    field = std::move(list);
    if (step == WebFontStep::yes)
        theme.startWebFontRefresh(Resubscribe::yes);
    // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the theme, and by then the
    // list has already been written. Holding the pointer also keeps the theme alive while
    // observers run.
    auto self = theme.shared_from_this();
    (theme.*kind).send(self);
    theme.themeChanged.send(self);
}

// Changes a copy so that the field is assigned once, with the finished list. The copy holds the
// same shared_ptr items, so pointers held elsewhere still refer to the theme's items.
template <class T>
void append(ZelvoTheme& theme, ItemField<List<T>>& field, std::shared_ptr<T> item, Subject kind)
{
    auto list = field.value();
    list.push_back(std::move(item));
    closeEdit(theme, field, std::move(list), kind, WebFontStep::yes);
}

// New base items go to the front, while new custom items go to the end through append.
template <class T>
void prepend(ZelvoTheme& theme, ItemField<List<T>>& field, std::shared_ptr<T> item, Subject kind)
{
    auto list = field.value();
    list.insert(list.begin(), std::move(item));
    closeEdit(theme, field, std::move(list), kind, WebFontStep::yes);
}

// Removes the first item with this id. An unknown id returns false before any write or
// notification, which lets removeFromBothLayers go on to the other layer.
template <class T>
bool removeFrom(ZelvoTheme& theme, ItemField<List<T>>& field, std::string_view id, Subject kind)
{
    auto list = field.value();
    auto found = findId(list, id);
    if (found == list.end())
        return false;
    list.erase(found);
    closeEdit(theme, field, std::move(list), kind, WebFontStep::yes);
    return true;
}

// At most one item goes per call. The base list is tried only when the custom list had no match
// and the theme is a dev theme; otherwise a base item's id is ignored and nothing is sent.
template <class T>
void removeFromBothLayers(ZelvoTheme& theme, ItemField<List<T>>& custom, ItemField<List<T>>& base, std::string_view id, Subject kind)
{
    if (removeFrom(theme, custom, id, kind))
        return;
    if (theme.isDevTheme.value())
        removeFrom(theme, base, id, kind);
}

// A list view's move: the destination counts positions before the move. Nothing for positions outside the list.
template <class T>
std::optional<List<T>> moved(const List<T>& list, const ZelvoTheme::Positions& from, std::size_t to)
{
    // Positions is ordered, so its last element is the largest and one comparison checks them all.
    // A destination equal to the size means the end: with four items, 0 to 4 are valid
    // destinations but only 0 to 3 are valid sources.
    if (to > list.size() || (!from.empty() && *from.rbegin() >= list.size()))
        return std::nullopt;
    List<T> moving;
    List<T> staying;
    std::size_t insertAt = to;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (from.contains(i)) {
            moving.push_back(list[i]);
            // Each moved item that stood before the destination leaves a gap there, so the
            // insertion point drops by one. For A B C D with sources 0 and 2 and destination 3 it
            // goes 3, 2, 1; A and C then enter B D at 1, giving B A C D.
            if (i < to)
                --insertAt;
        } else {
            staying.push_back(list[i]);
        }
    }
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(insertAt), moving.begin(), moving.end());
    return staying;
}

// An empty set of positions still counts as a move: the list is written back in the same order and
// the subjects are sent. Only positions outside the list skip the edit.
template <class T>
void move(ZelvoTheme& theme, ItemField<List<T>>& field, const ZelvoTheme::Positions& from, std::size_t to, Subject kind)
{
    if (auto list = moved(field.value(), from, to))
        closeEdit(theme, field, std::move(*list), kind, WebFontStep::no);
}

template <class T>
void moveBase(ZelvoTheme& theme, ItemField<List<T>>& field, const ZelvoTheme::Positions& from, std::size_t to, Subject kind)
{
    if (theme.isDevTheme.value())
        move(theme, field, from, to, kind);
}

// The first bearer of every standard name (the custom list, then the base list, then the extra items), then
// the rest of each layer by rem value.
template <class T>
List<T> sortedScale(const List<T>& custom, const List<T>& base, const List<T>& extra)
{
    const auto& standard = T::standardNames();
    List<T> result;
    for (const auto& name : standard.names()) {
        // The search stops at the first bearer, so a custom item hides a base item of the same
        // standard name, and an extra item fills in only when neither layer has that name.
        for (const auto* list : { &custom, &base, &extra }) {
            auto found = std::find_if(list->begin(), list->end(), [&](const auto& item) { return item->name.value() == name; });
            if (found != list->end()) {
                result.push_back(*found);
                break;
            }
        }
    }
    for (const auto* list : { &custom, &base }) {
        List<T> rest;
        for (const auto& item : *list) {
            // Standard names were settled above, so a second bearer of one is left out of the
            // result altogether. An extra item whose name isn't standard would not appear either.
            if (!standard.contains(item->name.value()))
                rest.push_back(item);
        }
        // Each layer is sorted by itself: custom values 3 and 1 with a base value 2 come out as 1,
        // 3, 2. Equal values keep their list order.
        std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a->remValue.value() < b->remValue.value(); });
        result.insert(result.end(), rest.begin(), rest.end());
    }
    return result;
}

// Builds a new object on each call that belongs to no stored list, so its pointer differs from one
// read to the next and changing it doesn't change the theme.
std::shared_ptr<Spacing> freshAutoStep()
{
    return std::make_shared<Spacing>("auto", 1.0);
}

std::shared_ptr<Shadow> newShadow()
{
    return std::make_shared<Shadow>("new", std::vector<std::shared_ptr<ShadowLayer>> { std::make_shared<ShadowLayer>() });
}

std::shared_ptr<ColorStrip> newColor()
{
    return std::make_shared<ColorStrip>("New Color", "#FF5511");
}

std::shared_ptr<FontFamily> newFontFamily()
{
    return std::make_shared<FontFamily>("sans", "Arial, sans-serif");
}

template <class T>
std::optional<std::string> tokenOf(const std::shared_ptr<T>& item)
{
    if (!item)
        return std::nullopt;
    return item->tailwindName();
}

// Computes the token from the name and the kind's standard names instead of asking the item for
// tailwindName. Null, as a lookup gives for an unknown id, becomes an empty optional.
template <class T>
std::optional<std::string> lowercaseTokenOf(const std::shared_ptr<T>& item)
{
    if (!item)
        return std::nullopt;
    return detail::lowercaseTailwindToken(item->name.value(), T::standardNames());
}

}

// Reading.

ZelvoTheme::List<ColorStrip> ZelvoTheme::allColorStrips() const
{
    // Built on every read: a hashed key set keeps it linear in the number of strips.
    auto custom = colorStrips.value();
    std::unordered_set<std::string> customKeys;
    customKeys.reserve(custom.size());
    for (const auto& strip : custom)
        customKeys.insert(strip->standardizedColorName());
    // Strips within one layer aren't compared with each other. Only a base strip whose
    // standardized name a custom strip already has is dropped, so a custom color replaces the base
    // color of that name.
    auto all = custom;
    for (const auto& strip : baseColorStrips.value()) {
        if (!customKeys.contains(strip->standardizedColorName()))
            all.push_back(strip);
    }
    return all;
}

ZelvoTheme::List<Spacing> ZelvoTheme::allSpacings() const
{
    auto all = concatenated(spacings.value(), baseSpacings.value());
    all.push_back(freshAutoStep());
    return all;
}

ZelvoTheme::List<FontStyle> ZelvoTheme::allStyles() const { return concatenated(fontStyles.value(), baseFontStyles.value()); }
ZelvoTheme::List<Typography> ZelvoTheme::allTypographies() const { return concatenated(typographies.value(), baseTypographies.value()); }
ZelvoTheme::List<Shadow> ZelvoTheme::allShadows() const { return concatenated(shadows.value(), baseShadows.value()); }
ZelvoTheme::List<Shadow> ZelvoTheme::allTextShadows() const { return concatenated(textShadows.value(), baseTextShadows.value()); }
ZelvoTheme::List<BorderWidth> ZelvoTheme::allBorderWidths() const { return concatenated(borderWidths.value(), baseBorderWidths.value()); }
ZelvoTheme::List<BorderRadius> ZelvoTheme::allBorderRadii() const { return concatenated(borderRadii.value(), baseBorderRadii.value()); }

// Passing the auto step as an extra item, instead of sorting allSpacings, makes it give way to a
// custom or base step already called auto.
ZelvoTheme::List<Spacing> ZelvoTheme::sortedAllSpacings() const
{
    return sortedScale(spacings.value(), baseSpacings.value(), List<Spacing> { freshAutoStep() });
}

ZelvoTheme::List<BorderWidth> ZelvoTheme::sortedAllBorderWidth() const
{
    return sortedScale(borderWidths.value(), baseBorderWidths.value(), List<BorderWidth> {});
}

ZelvoTheme::List<BorderRadius> ZelvoTheme::sortedAllBorderRadii() const
{
    return sortedScale(borderRadii.value(), baseBorderRadii.value(), List<BorderRadius> {});
}

std::shared_ptr<ColorStrip> ZelvoTheme::colorStrip(std::string_view forId) const
{
    // The none id is answered before the index is asked, and it must match exactly because this
    // comparison doesn't lowercase.
    if (forId == ColorStrip::noneId())
        return ColorStrip::none();
    return lookupLowercased(indexedColorStrips, forId);
}

std::shared_ptr<Spacing> ZelvoTheme::spacing(std::string_view forId) const { return lookupLowercased(indexedSpacings, forId); }
std::shared_ptr<FontStyle> ZelvoTheme::fontStyle(std::string_view forId) const { return lookupLowercased(indexedFontStyles, forId); }
std::shared_ptr<FontFamily> ZelvoTheme::fontFamily(std::string_view forId) const { return lookup(indexedFontFamilies, std::string(forId)); }
std::shared_ptr<Typography> ZelvoTheme::typography(std::string_view forId) const { return lookupLowercased(indexedTypographies, forId); }
std::shared_ptr<Shadow> ZelvoTheme::shadow(std::string_view forId) const { return lookupLowercased(indexedShadows, forId); }
std::shared_ptr<Shadow> ZelvoTheme::textShadow(std::string_view forId) const { return lookupLowercased(indexedTextShadows, forId); }
std::shared_ptr<BorderWidth> ZelvoTheme::borderWidth(std::string_view forId) const { return lookupLowercased(indexedBorderWidths, forId); }
std::shared_ptr<BorderRadius> ZelvoTheme::borderRadius(std::string_view forId) const { return lookupLowercased(indexedBorderRadii, forId); }

std::optional<std::string> ZelvoTheme::colorStripName(std::string_view forId) const
{
    // Must come before the lookup, because colorStrip answers this id with ColorStrip::none() and
    // not with an index miss.
    if (forId == ColorStrip::noneId())
        return std::nullopt;
    // A standard name is returned as given, without checking that the theme has a strip for it.
    if (ColorStrip::standardNames().contains(forId))
        return std::string(forId);
    return tokenOf(colorStrip(forId));
}

std::optional<std::string> ZelvoTheme::spacingName(std::string_view forId) const { return tokenOf(spacing(forId)); }
std::optional<std::string> ZelvoTheme::fontStyleName(std::string_view forId) const { return tokenOf(fontStyle(forId)); }
std::optional<std::string> ZelvoTheme::fontName(std::string_view forId) const { return tokenOf(fontFamily(forId)); }
std::optional<std::string> ZelvoTheme::typographyName(std::string_view forId) const { return tokenOf(typography(forId)); }
std::optional<std::string> ZelvoTheme::borderWidthName(std::string_view forId) const { return lowercaseTokenOf(borderWidth(forId)); }
std::optional<std::string> ZelvoTheme::borderRadiusName(std::string_view forId) const { return lowercaseTokenOf(borderRadius(forId)); }

std::optional<std::string> ZelvoTheme::shadowName(std::optional<std::string_view> forId) const
{
    if (!forId)
        return std::nullopt;
    return lowercaseTokenOf(shadow(*forId));
}

std::optional<std::string> ZelvoTheme::textShadowName(std::optional<std::string_view> forId) const
{
    if (!forId)
        return std::nullopt;
    if (auto found = textShadow(*forId))
        return found->name.value();
    return std::nullopt;
}

bool ZelvoTheme::isCustomFontStyle(const FontStyle& item) const { return containsId(fontStyles.value(), item.id); }
bool ZelvoTheme::isCustomFontFamily(const FontFamily& item) const { return containsId(fontFamilies.value(), item.id); }
bool ZelvoTheme::isCustomTypography(const Typography& item) const { return containsId(typographies.value(), item.id); }
bool ZelvoTheme::isCustomShadow(const Shadow& item) const { return containsId(shadows.value(), item.id); }
bool ZelvoTheme::isCustomTextShadow(const Shadow& item) const { return containsId(textShadows.value(), item.id); }
// Only the custom list is searched, so a name held by a base item alone doesn't count, and an item
// already in the list finds itself.
bool ZelvoTheme::spacingNameExists(const Spacing& item) const { return containsName(spacings.value(), item.name.value()); }
bool ZelvoTheme::borderWidthNameExists(const BorderWidth& item) const { return containsName(borderWidths.value(), item.name.value()); }
bool ZelvoTheme::borderRadiusNameExists(const BorderRadius& item) const { return containsName(borderRadii.value(), item.name.value()); }

bool ZelvoTheme::colorStripNameExists(std::string_view token) const
{
    auto all = allColorStrips();
    return std::any_of(all.begin(), all.end(), [&](const auto& strip) { return strip->tailwindName() == token; });
}

// New items.

void ZelvoTheme::addColor() { append(*this, colorStrips, newColor(), &ZelvoTheme::colorStripsChanged); }
void ZelvoTheme::addSpacing() { append(*this, spacings, std::make_shared<Spacing>("new", 1.0), &ZelvoTheme::spacingsChanged); }
void ZelvoTheme::addBorderWidth() { append(*this, borderWidths, std::make_shared<BorderWidth>("new", 1.0), &ZelvoTheme::borderWidthsChanged); }
void ZelvoTheme::addBorderRadius() { append(*this, borderRadii, std::make_shared<BorderRadius>("new", 1.0), &ZelvoTheme::borderRadiiChanged); }

// The list receives a copy of the shared_ptr, so the caller gets the very object now in the theme
// and can go on editing it. Both subjects have already been sent by the time it is returned.
std::shared_ptr<FontStyle> ZelvoTheme::addFontStyle()
{
    auto item = std::make_shared<FontStyle>("new", 1.0);
    append(*this, fontStyles, item, &ZelvoTheme::fontStylesChanged);
    return item;
}

std::shared_ptr<FontFamily> ZelvoTheme::addFontFamily()
{
    auto item = newFontFamily();
    append(*this, fontFamilies, item, &ZelvoTheme::fontFamiliesChanged);
    return item;
}

std::shared_ptr<Typography> ZelvoTheme::addTypography()
{
    auto item = Typography::make("new");
    append(*this, typographies, item, &ZelvoTheme::typographiesChanged);
    return item;
}

std::shared_ptr<Shadow> ZelvoTheme::addShadow()
{
    auto item = newShadow();
    append(*this, shadows, item, &ZelvoTheme::shadowsChanged);
    return item;
}

std::shared_ptr<Shadow> ZelvoTheme::addTextShadow()
{
    auto item = newShadow();
    // Text shadow edits are announced through shadowsChanged too, so its observers must expect a
    // change in either shadow list.
    append(*this, textShadows, item, &ZelvoTheme::shadowsChanged);
    return item;
}

// Given items.

void ZelvoTheme::addSpacing(std::shared_ptr<Spacing> item) { append(*this, spacings, std::move(item), &ZelvoTheme::spacingsChanged); }
void ZelvoTheme::addFontStyle(std::shared_ptr<FontStyle> item) { append(*this, fontStyles, std::move(item), &ZelvoTheme::fontStylesChanged); }
void ZelvoTheme::addFontFamily(std::shared_ptr<FontFamily> item) { append(*this, fontFamilies, std::move(item), &ZelvoTheme::fontFamiliesChanged); }
void ZelvoTheme::addTypography(std::shared_ptr<Typography> item) { append(*this, typographies, std::move(item), &ZelvoTheme::typographiesChanged); }
void ZelvoTheme::addShadow(std::shared_ptr<Shadow> item) { append(*this, shadows, std::move(item), &ZelvoTheme::shadowsChanged); }
void ZelvoTheme::addTextShadow(std::shared_ptr<Shadow> item) { append(*this, textShadows, std::move(item), &ZelvoTheme::shadowsChanged); }
void ZelvoTheme::addBorderWidth(std::shared_ptr<BorderWidth> item) { append(*this, borderWidths, std::move(item), &ZelvoTheme::borderWidthsChanged); }
void ZelvoTheme::addBorderRadius(std::shared_ptr<BorderRadius> item) { append(*this, borderRadii, std::move(item), &ZelvoTheme::borderRadiiChanged); }

// New base items.

void ZelvoTheme::addBaseColor() { prepend(*this, baseColorStrips, newColor(), &ZelvoTheme::colorStripsChanged); }
void ZelvoTheme::addBaseBorderWidth() { prepend(*this, baseBorderWidths, std::make_shared<BorderWidth>("new", 1.0), &ZelvoTheme::borderWidthsChanged); }
void ZelvoTheme::addBaseBorderRadius() { prepend(*this, baseBorderRadii, std::make_shared<BorderRadius>("new", 1.0), &ZelvoTheme::borderRadiiChanged); }

std::shared_ptr<FontStyle> ZelvoTheme::addBaseFontStyle()
{
    auto item = std::make_shared<FontStyle>("new", 1.0);
    prepend(*this, baseFontStyles, item, &ZelvoTheme::fontStylesChanged);
    return item;
}

std::shared_ptr<FontFamily> ZelvoTheme::addBaseFontFamily()
{
    auto item = newFontFamily();
    prepend(*this, baseFontFamilies, item, &ZelvoTheme::fontFamiliesChanged);
    return item;
}

std::shared_ptr<Typography> ZelvoTheme::addBaseTypography()
{
    auto item = Typography::make("new");
    prepend(*this, baseTypographies, item, &ZelvoTheme::typographiesChanged);
    return item;
}

std::shared_ptr<Shadow> ZelvoTheme::addBaseShadow()
{
    auto item = newShadow();
    prepend(*this, baseShadows, item, &ZelvoTheme::shadowsChanged);
    return item;
}

// Removal.

void ZelvoTheme::removeColorStrip(const ColorStrip& item) { removeFromBothLayers(*this, colorStrips, baseColorStrips, item.id, &ZelvoTheme::colorStripsChanged); }
void ZelvoTheme::removeFontStyle(const FontStyle& item) { removeFromBothLayers(*this, fontStyles, baseFontStyles, item.id, &ZelvoTheme::fontStylesChanged); }
void ZelvoTheme::removeTypography(const Typography& item) { removeFromBothLayers(*this, typographies, baseTypographies, item.id, &ZelvoTheme::typographiesChanged); }
void ZelvoTheme::removeShadow(const Shadow& item) { removeFromBothLayers(*this, shadows, baseShadows, item.id, &ZelvoTheme::shadowsChanged); }
// From here to removeBorderRadius only the custom list is searched, so passing a base item has no
// effect.
void ZelvoTheme::removeSpacing(const Spacing& item) { removeFrom(*this, spacings, item.id, &ZelvoTheme::spacingsChanged); }
void ZelvoTheme::removeFontFamily(const FontFamily& item) { removeFrom(*this, fontFamilies, item.id, &ZelvoTheme::fontFamiliesChanged); }
void ZelvoTheme::removeTextShadow(const Shadow& item) { removeFrom(*this, textShadows, item.id, &ZelvoTheme::shadowsChanged); }
void ZelvoTheme::removeBorderWidth(const BorderWidth& item) { removeFrom(*this, borderWidths, item.id, &ZelvoTheme::borderWidthsChanged); }
void ZelvoTheme::removeBorderRadius(const BorderRadius& item) { removeFrom(*this, borderRadii, item.id, &ZelvoTheme::borderRadiiChanged); }
void ZelvoTheme::removeBaseBorderWidth(const BorderWidth& item) { removeFrom(*this, baseBorderWidths, item.id, &ZelvoTheme::borderWidthsChanged); }
void ZelvoTheme::removeBaseBorderRadius(const BorderRadius& item) { removeFrom(*this, baseBorderRadii, item.id, &ZelvoTheme::borderRadiiChanged); }

// Reorders.

void ZelvoTheme::moveFontStyle(const Positions& from, std::size_t to) { move(*this, fontStyles, from, to, &ZelvoTheme::fontStylesChanged); }
void ZelvoTheme::moveBaseFontStyle(const Positions& from, std::size_t to) { moveBase(*this, baseFontStyles, from, to, &ZelvoTheme::fontStylesChanged); }
void ZelvoTheme::moveFontFamily(const Positions& from, std::size_t to) { move(*this, fontFamilies, from, to, &ZelvoTheme::fontFamiliesChanged); }
void ZelvoTheme::moveBaseFontFamily(const Positions& from, std::size_t to) { moveBase(*this, baseFontFamilies, from, to, &ZelvoTheme::fontFamiliesChanged); }
void ZelvoTheme::moveTypography(const Positions& from, std::size_t to) { move(*this, typographies, from, to, &ZelvoTheme::typographiesChanged); }
void ZelvoTheme::moveBaseTypography(const Positions& from, std::size_t to) { moveBase(*this, baseTypographies, from, to, &ZelvoTheme::typographiesChanged); }
void ZelvoTheme::moveShadow(const Positions& from, std::size_t to) { move(*this, shadows, from, to, &ZelvoTheme::shadowsChanged); }
void ZelvoTheme::moveBaseShadow(const Positions& from, std::size_t to) { moveBase(*this, baseShadows, from, to, &ZelvoTheme::shadowsChanged); }

// Duplication.

void ZelvoTheme::duplicateColorStrip(const ColorStrip& item)
{
    // Every case sends both subjects, like every other edit: observers that rebuild CSS on them must see a copy.
    auto insertCopyAfterSource = [&](ItemField<List<ColorStrip>>& field) {
        // The source is found by id and the copy is made from the stored strip, not from the
        // argument. It goes directly after the source, without retaining the name.
        auto list = field.value();
        auto found = findId(list, item.id);
        if (found == list.end())
            return false;
        auto copy = std::make_shared<ColorStrip>(**found, RetainingName::no);
        list.insert(found + 1, std::move(copy));
        closeEdit(*this, field, std::move(list), &ZelvoTheme::colorStripsChanged, WebFontStep::yes);
        return true;
    };
    if (insertCopyAfterSource(colorStrips))
        return;
    // The flag is tested first, so outside a dev theme the base list is neither searched nor
    // changed.
    if (isDevTheme.value() && insertCopyAfterSource(baseColorStrips))
        return;
    // Reached for a base strip outside a dev theme, or for a strip in neither list. The copy is
    // made from the argument, retains the name and goes to the end of the custom list.
    append(*this, colorStrips, std::make_shared<ColorStrip>(item, RetainingName::yes), &ZelvoTheme::colorStripsChanged);
}

}
