/*
 * Keeps a theme in two layers, custom items and base items, and merges both into one index per
 * kind for lookup by key. fieldDidChange() answers a changed list by rebuilding that kind's index
 * and, for the base layer, by comparing it with a saved JSON snapshot. make() and decode() end by
 * fetching web fonts on a worker thread, then attaching them and subscribing to the custom items
 * on the main executor. That step needs the theme to be owned by a shared_ptr already. Encoding
 * writes the custom layer and the base theme's identifier, not the base items.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "theme/ItemNames.h"
#include "theme/ThemeForwarding.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>
#include <Platform/ThreadPool.h>

namespace TNTailwind {

namespace {

const char* mdDescription = "This breakpoint is for tablets and small laptop screens. It usually encompasses widths from 600 pixels "
                            "to 1023 pixels.";
const char* smDescription = "This breakpoint targets devices with small sceens like smartphones. The resolution width varies but "
                            "typically starts from 320 pixels and below 600 pixels.";

// The index of a kind: every item of `first`, then of `then`, stored under its key, a later item replacing an
// earlier one.
template <class T, class KeyOf>
ZelvoTheme::Index<T> buildIndex(const ZelvoTheme::List<T>& first, const ZelvoTheme::List<T>& then, KeyOf keyOf)
{
    ZelvoTheme::Index<T> index;
    // Sized for the case without shared keys, plus one slot for the extra "auto" entry that
    // reindexSpacings() adds. With 3 and 4 items it reserves 8.
    index.reserve(first.size() + then.size() + 1);
    for (const auto& item : first)
        index.insert_or_assign(keyOf(*item), item);
    for (const auto& item : then)
        index.insert_or_assign(keyOf(*item), item);
    return index;
}

}

ZelvoTheme::ZelvoTheme(Key)
{
}

ZelvoTheme::~ZelvoTheme() = default;

ZelvoTheme::List<Screen> ZelvoTheme::defaultScreens()
{
    using Units = Screen::Units;
    // Each call builds new Screen objects, so themes that fall back to these defaults do not share
    // items. The order runs from the widest start, 1536, down to 0.
    List<Screen> list {
        std::make_shared<Screen>("2xl", "2xl", "desktopcomputer", Units::automatic, 1536, false, "", 0),
        std::make_shared<Screen>("xl", "xl", "laptopcomputer", Units::automatic, 1280, false, "", 0),
        std::make_shared<Screen>("lg", "lg", "ipad.landscape", Units::automatic, 1024, true, "", 0),
        std::make_shared<Screen>("md", "md", "ipad", Units::automatic, 768, true, mdDescription, 0),
        std::make_shared<Screen>("sm", "sm", "iphone.landscape", Units::automatic, 640, true, smDescription, 0),
        std::make_shared<Screen>("mobile", "", "iphone", Units::automatic, 0, true, "", 0),
    };
    for (const auto& screen : list)
        screen->unitsDidChange();
    return list;
}

std::shared_ptr<ZelvoTheme> ZelvoTheme::make(std::optional<std::string> baseThemeIdentifier)
{
    auto theme = std::make_shared<ZelvoTheme>(Key {});
    theme->baseThemeIdentifier = std::move(baseThemeIdentifier);
    // The refresh calls shared_from_this(), so it can start only once make_shared has returned,
    // not in the constructor.
    theme->startWebFontRefresh(Resubscribe::yes);
    return theme;
}

ZelvoTheme::List<FontFamily> ZelvoTheme::allFontFamilies() const
{
    // Copies the list of pointers, not the families: a change made to a family through the result
    // reaches the theme. Custom families come first, and a family present in both layers appears
    // twice.
    auto all = fontFamilies.value();
    auto base = baseFontFamilies.value();
    all.insert(all.end(), base.begin(), base.end());
    return all;
}

// Finds out which member changed by comparing its address, so the caller must pass the address of
// the theme's own field. An address that matches nothing is ignored.
void ZelvoTheme::fieldDidChange(const void* field)
{
    // decode() rebuilds the indexes itself while it fills the fields, so reactions are skipped
    // until it has finished.
    if (isDecoding_)
        return;
    struct Reaction {
        const void* custom;
        const void* base;
        void (ZelvoTheme::*reindex)();
    };
    // Pairs the two layers of a kind with the method that rebuilds their common index. A new
    // indexed kind needs a row here, or changes to its lists leave the index stale.
    const Reaction reactions[] = {
        { &colorStrips, &baseColorStrips, &ZelvoTheme::reindexColorStrips },
        { &spacings, &baseSpacings, &ZelvoTheme::reindexSpacings },
        { &fontStyles, &baseFontStyles, &ZelvoTheme::reindexFontStyles },
        { &fontFamilies, &baseFontFamilies, &ZelvoTheme::reindexFontFamilies },
        { &typographies, &baseTypographies, &ZelvoTheme::reindexTypographies },
        { &shadows, &baseShadows, &ZelvoTheme::reindexShadows },
        { &textShadows, &baseTextShadows, &ZelvoTheme::reindexTextShadows },
        { &borderWidths, &baseBorderWidths, &ZelvoTheme::reindexBorderWidths },
        { &borderRadii, &baseBorderRadii, &ZelvoTheme::reindexBorderRadii },
    };
    for (const auto& reaction : reactions) {
        if (field == reaction.custom) {
            (this->*reaction.reindex)();
            return;
        }
        if (field == reaction.base) {
            (this->*reaction.reindex)();
            // Only base lists count towards the dirty state; a change to a custom list stops at
            // the reindex above.
            checkBaseSettingsDirty();
            return;
        }
    }
    // These two have no index to rebuild, but a change to them can still make the base settings
    // differ from the snapshot.
    if (field == &basePage || field == &baseScreens) {
        checkBaseSettingsDirty();
    } else if (field == &overrideCustomSettings) {
        // The lock yields null while no shared_ptr owns the theme, as during construction, and
        // then nothing is sent.
        if (auto self = weak_from_this().lock())
            themeChanged.send(self);
    }
}

void ZelvoTheme::reindexColorStrips()
{
    // The custom layer takes precedence: the base layer goes in first, so a custom strip replaces a base strip
    // of its key (the same entries as leaving such base strips out, without a set of the custom keys).
    indexedColorStrips = buildIndex(baseColorStrips.value(), colorStrips.value(), [](const ColorStrip& strip) { return strip.standardizedColorName(); });
}

void ZelvoTheme::reindexSpacings()
{
    // The base layer goes in second here, so a base spacing replaces a custom one with the same
    // lowercased name, the reverse of the colour strips. The other kinds below use this order too.
    auto index = buildIndex(spacings.value(), baseSpacings.value(), [](const Spacing& s) { return detail::lowercased(s.standardizedName()); });
    // Added after both layers, so this entry replaces any item keyed "auto" and exists even when
    // both lists are empty.
    index.insert_or_assign("auto", std::make_shared<Spacing>("auto", 1.0));
    indexedSpacings = std::move(index);
}

void ZelvoTheme::reindexFontStyles()
{
    indexedFontStyles = buildIndex(fontStyles.value(), baseFontStyles.value(), [](const FontStyle& s) { return detail::lowercased(s.standardizedName()); });
}

void ZelvoTheme::reindexFontFamilies()
{
    indexedFontFamilies = buildIndex(fontFamilies.value(), baseFontFamilies.value(), [](const FontFamily& f) { return f.standardizedFontName(); });
}

void ZelvoTheme::reindexTypographies()
{
    indexedTypographies = buildIndex(typographies.value(), baseTypographies.value(), [](const Typography& t) { return detail::lowercased(t.standardizedName()); });
}

void ZelvoTheme::reindexShadows()
{
    indexedShadows = buildIndex(shadows.value(), baseShadows.value(), [](const Shadow& s) { return s.standardizedName(); });
}

void ZelvoTheme::reindexTextShadows()
{
    indexedTextShadows = buildIndex(textShadows.value(), baseTextShadows.value(), [](const Shadow& s) { return s.standardizedName(); });
}

void ZelvoTheme::reindexBorderWidths()
{
    indexedBorderWidths = buildIndex(borderWidths.value(), baseBorderWidths.value(), [](const BorderWidth& b) { return b.standardizedName(); });
}

void ZelvoTheme::reindexBorderRadii()
{
    indexedBorderRadii = buildIndex(borderRadii.value(), baseBorderRadii.value(), [](const BorderRadius& b) { return b.standardizedName(); });
}

void ZelvoTheme::reindexAll()
{
    reindexColorStrips();
    reindexSpacings();
    reindexFontStyles();
    reindexFontFamilies();
    reindexTypographies();
    reindexShadows();
    reindexTextShadows();
    reindexBorderWidths();
    reindexBorderRadii();
}

void ZelvoTheme::checkBaseSettingsDirty()
{
    // Outside a dev theme the flag is held at false and no snapshot is encoded.
    if (!isDevTheme.value()) {
        if (baseSettingsDirty.value())
            baseSettingsDirty = false;
        return;
    }
    auto snapshot = baseSettingsSnapshot();
    // Two missing snapshots count as equal and one missing snapshot counts as dirty. The second
    // half dereferences both values, which is sound because the first half has already established
    // that they are both present or both absent.
    bool dirty = snapshot.has_value() != baseSettingsSnapshotData_.has_value()
        || (snapshot && *snapshot != *baseSettingsSnapshotData_);
    if (baseSettingsDirty.value() != dirty)
        baseSettingsDirty = dirty;
}

std::optional<std::string> ZelvoTheme::baseSettingsSnapshot() const
{
    try {
        Platform::JSONEncoder encoder;
        // Sorted keys give equal settings equal text; the dirty check compares the strings
        // directly and would otherwise depend on key order.
        encoder.outputFormatting = Platform::OutputFormatting::sortedKeys;
        return encoder.encodeToString(createBaseTheme());
    } catch (const Platform::EncodingError&) {
        return std::nullopt;
    }
}

void ZelvoTheme::clearBaseSettingsDirtyState()
{
    // Makes the present base settings the reference for later checks. Call it after the last base
    // field has been set, or the remaining assignments will be compared with a half-filled
    // snapshot.
    baseSettingsSnapshotData_ = baseSettingsSnapshot();
    baseSettingsDirty = false;
}

std::shared_ptr<ZelvoTheme> ZelvoTheme::createBaseTheme() const
{
    // Turns the base layer into the custom layer of a new theme, because encode() writes only
    // custom lists. The items are shared with this theme rather than cloned, and no web font
    // refresh is started, so taking a snapshot causes no fetch.
    auto theme = std::make_shared<ZelvoTheme>(Key {});
    theme->page = basePage.value();
    theme->colorStrips = baseColorStrips.value();
    theme->screens = baseScreens.value();
    // Left empty on purpose of the format: updateFromBaseTheme() reads an empty list as the
    // canonical scale. Base spacings therefore do not take part in the snapshot.
    theme->spacings = List<Spacing> {};
    theme->fontStyles = baseFontStyles.value();
    theme->fontFamilies = baseFontFamilies.value();
    theme->shadows = baseShadows.value();
    theme->textShadows = baseTextShadows.value();
    theme->borderWidths = baseBorderWidths.value();
    theme->borderRadii = baseBorderRadii.value();
    theme->typographies = baseTypographies.value();
    return theme;
}

void ZelvoTheme::subscribeToItems()
{
    using detail::ForwardedKind;
    // Dropping the former subscriptions first keeps an item from being followed twice when this
    // runs again. Only items in the lists at this moment are followed.
    subs_.clear();
    // The theme owns these subscriptions, so a strong pointer handed to them could form a cycle
    // that keeps the theme alive.
    std::weak_ptr<ZelvoTheme> self = weak_from_this();
    constexpr auto custom = detail::Wiring::custom;
    detail::followAll(screens.value(), ForwardedKind::screens, custom, self, subs_);
    detail::followAll(List<Page> { page.value() }, ForwardedKind::page, custom, self, subs_);
    detail::followAll(colorStrips.value(), ForwardedKind::colorStrips, custom, self, subs_);
    detail::followAll(spacings.value(), ForwardedKind::spacings, custom, self, subs_);
    detail::followAll(fontStyles.value(), ForwardedKind::fontStyles, custom, self, subs_);
    detail::followAll(fontFamilies.value(), ForwardedKind::fontFamilies, custom, self, subs_);
    detail::followAll(typographies.value(), ForwardedKind::typographies, custom, self, subs_);
    detail::followAll(shadows.value(), ForwardedKind::shadows, custom, self, subs_);
    detail::followAll(textShadows.value(), ForwardedKind::textShadows, custom, self, subs_);
    detail::followAll(borderWidths.value(), ForwardedKind::borderWidths, custom, self, subs_);
    detail::followAll(borderRadii.value(), ForwardedKind::borderRadii, custom, self, subs_);
}

void ZelvoTheme::startWebFontRefresh(Resubscribe resubscribe)
{
    // The strong pointer keeps the theme alive until the main executor has run the last step, even
    // if every other owner lets go meanwhile.
    auto self = shared_from_this();
    Platform::ThreadPool::shared().execute([self, resubscribe] {
        std::optional<GoogleFontList> fonts;
        try {
            // Runs on the pool because the catalogue may have to fetch the list first.
            fonts = sharedWebFontCatalogue()->getFonts();
        } catch (const std::exception&) {
            // Without a catalogue the families stay as they are; a later step asks again.
        }
        // Theme fields are changed on the main executor only, not on this worker. Without an
        // executor the work ends here: no fonts are attached, themeIsLoaded is not set and no
        // items are subscribed.
        auto main = Platform::installedMainExecutor();
        if (!main) {
            Platform::printLine("Theme web fonts not attached: no main executor is installed");
            return;
        }
        main->execute([self, fonts = std::move(fonts), resubscribe] {
            self->attachWebFonts(fonts);
            if (resubscribe == Resubscribe::yes)
                self->subscribeToItems();
        });
    });
}

void ZelvoTheme::attachWebFonts(const std::optional<GoogleFontList>& fonts)
{
    for (const auto& family : allFontFamilies()) {
        // Families that already have a catalogue font are passed over, so repeated refreshes fill
        // only the gaps.
        if (family->kind.value() != FontFamily::FontKind::google || family->googleFont.value())
            continue;
        if (!fonts)
            continue;
        for (const auto& font : *fonts) {
            // The whole name text must match: a family named "Inter" finds the catalogue's
            // "Inter", while "Inter, sans-serif" finds nothing. The first match wins.
            if (font->family == family->fontNames()) {
                family->googleFont = font;
                break;
            }
        }
    }
    // Set even when the catalogue could not be read or no family matched, so it tells that the
    // font step has ended, not that fonts were found.
    themeIsLoaded = true;
}

std::shared_ptr<ZelvoTheme> ZelvoTheme::decode(const Platform::Decoder& decoder)
{
    auto theme = std::make_shared<ZelvoTheme>(Key {});
    {
        // The inner block ends this scope before the refresh starts, so later field changes get
        // their normal reactions.
        DecodingScope decoding(*theme);
        auto c = decoder.container();
        theme->baseThemeIdentifier = c.decodeIfPresent<std::string>("baseThemeIdentifier");
        theme->screens = c.decodeIfPresent<List<Screen>>("screens").value_or(List<Screen> {});
        theme->page = c.decodeIfPresent<std::shared_ptr<Page>>("page").value_or(std::make_shared<Page>());
        theme->colorStrips = c.decodeIfPresent<List<ColorStrip>>("colors").value_or(List<ColorStrip> {});
        theme->reindexColorStrips();
        theme->spacings = c.decodeIfPresent<List<Spacing>>("spacing").value_or(List<Spacing> {});
        theme->reindexSpacings();
        // "fontSize" wins when both keys are present; encode() writes "fontStyle", which is read
        // when "fontSize" is absent.
        auto styles = c.decodeIfPresent<List<FontStyle>>("fontSize");
        if (!styles)
            styles = c.decodeIfPresent<List<FontStyle>>("fontStyle");
        theme->fontStyles = styles.value_or(List<FontStyle> {});
        theme->reindexFontStyles();
        theme->fontFamilies = c.decodeIfPresent<List<FontFamily>>("fontFamily").value_or(List<FontFamily> {});
        theme->reindexFontFamilies();
        theme->shadows = c.decodeIfPresent<List<Shadow>>("shadows").value_or(List<Shadow> {});
        theme->reindexShadows();
        theme->textShadows = c.decodeIfPresent<List<Shadow>>("textShadows").value_or(List<Shadow> {});
        theme->reindexTextShadows();
        theme->borderWidths = c.decodeIfPresent<List<BorderWidth>>("borderWidth").value_or(List<BorderWidth> {});
        theme->reindexBorderWidths();
        theme->borderRadii = c.decodeIfPresent<List<BorderRadius>>("borderRadius").value_or(List<BorderRadius> {});
        theme->reindexBorderRadii();
        theme->typographies = c.decodeIfPresent<List<Typography>>("typographies").value_or(List<Typography> {});
        theme->reindexTypographies();
        // Covers both a missing "screens" key and an empty list, so a decoded theme has screens in
        // either case.
        if (theme->screens.value().empty())
            theme->screens = defaultScreens();
        theme->reindexAll();
    }
    theme->startWebFontRefresh(Resubscribe::yes);
    return theme;
}

void ZelvoTheme::encode(Platform::Encoder& encoder) const
{
    // The keys must stay in step with decode(), which takes a key it does not find as an empty
    // list or a new page, without an error.
    auto c = encoder.container();
    c.encode("baseThemeIdentifier", baseThemeIdentifier);
    c.encode("screens", screens.value());
    c.encode("page", page.value());
    c.encode("colors", colorStrips.value());
    c.encode("spacing", spacings.value());
    c.encode("fontStyle", fontStyles.value());
    c.encode("fontFamily", fontFamilies.value());
    c.encode("shadows", shadows.value());
    c.encode("textShadows", textShadows.value());
    c.encode("borderWidth", borderWidths.value());
    c.encode("borderRadius", borderRadii.value());
    c.encode("typographies", typographies.value());
}

std::optional<Platform::Data> ZelvoTheme::data() const
{
    try {
        Platform::JSONEncoder encoder;
        encoder.outputFormatting = Platform::OutputFormatting::prettyPrinted;
        return encoder.encode(*this);
    } catch (const Platform::EncodingError&) {
        // Only an encoding error becomes an empty result; other exceptions reach the caller.
        return std::nullopt;
    }
}

}
