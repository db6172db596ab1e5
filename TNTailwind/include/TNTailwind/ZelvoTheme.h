#pragma once
// The site's theme document: every theme item of the site in a base layer and a custom layer, key indexes over
// both, the theme JSON, and the forwarding of item changes to the theme's own subjects.

#include "TNTailwind/TailwindVersion.h"
#include "TNTailwind/theme/BorderStep.h"
#include "TNTailwind/theme/ColorStrip.h"
#include "TNTailwind/theme/FontFamily.h"
#include "TNTailwind/theme/FontStyle.h"
#include "TNTailwind/theme/GoogleFonts.h"
#include "TNTailwind/theme/WebFontCatalogue.h"
#include "TNTailwind/theme/Page.h"
#include "TNTailwind/theme/Screen.h"
#include "TNTailwind/theme/Shadow.h"
#include "TNTailwind/theme/Spacing.h"
#include "TNTailwind/theme/ThemeItem.h"
#include "TNTailwind/theme/Typography.h"

#include <Platform/Cancellable.h>
#include <Platform/Data.h>
#include <Platform/Task.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

namespace TNTailwind {

namespace Tailwind {
struct Config;
}

/// Gives the fully resolved form of a configuration, as the Tailwind processor answers a full-configuration
/// request: its JSON text, or nothing when the run failed or gave no output. May block its caller.
class FullConfigResolver {
public:
    virtual ~FullConfigResolver() = default;
    virtual std::optional<std::string> resolvedConfig(const Tailwind::Config& config) = 0;
};

/// Whether a web-font step renews the theme's item subscriptions when it ends.
enum class Resubscribe : bool { no, yes };

/// The theme document. Used on the main thread: writes, reactions and notifications run synchronously on the
/// writer's thread. A write of a published field fires will-change, stores, then runs the field's reaction (an
/// index rebuild, and for a base list the base layer's dirty check); writing a list sends none of the subjects.
class ZelvoTheme final : public ThemeItem, public std::enable_shared_from_this<ZelvoTheme> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Screen = TNTailwind::Screen;
    using ColorStrip = TNTailwind::ColorStrip;
    using Spacing = TNTailwind::Spacing;
    using FontStyle = TNTailwind::FontStyle;
    using FontFamily = TNTailwind::FontFamily;
    using Typography = TNTailwind::Typography;
    using Shadow = TNTailwind::Shadow;
    using BorderWidth = TNTailwind::BorderWidth;
    using BorderRadius = TNTailwind::BorderRadius;
    using Page = TNTailwind::Page;
    using Colors = TNTailwind::Colors;
    /// Defined in ThemeProcessor.h.
    class Processor;

    template <class T>
    using List = std::vector<std::shared_ptr<T>>;
    template <class T>
    using Index = std::unordered_map<std::string, std::shared_ptr<T>>;
    using Subject = Platform::PassthroughSubject<std::shared_ptr<ZelvoTheme>>;

    explicit ZelvoTheme(Key);
    ~ZelvoTheme() override;

    /// A theme holding every default (six default screens, the canonical base spacing steps, empty lists and
    /// indexes). Starts the web-font step with resubscription and returns before it has run.
    static std::shared_ptr<ZelvoTheme> make(std::optional<std::string> baseThemeIdentifier = std::nullopt);
    /// A theme whose custom colour strips (by name in text order; keyword colours skipped), spacing steps ("0",
    /// "px", then by number), font styles, font families and box shadows are built from the configuration's theme
    /// section; everything else, the extend section and borders included, is ignored. The configuration is not
    /// kept and nothing is sent. Starts the web-font step with resubscription.
    static std::shared_ptr<ZelvoTheme> make(const Tailwind::Config& tailwindConfig);
    /// The theme JSON: every key optional, unknown keys ignored, "fontSize" read before "fontStyle"; an empty or
    /// missing screen list gives the default screens. Strict otherwise: a wrong type anywhere fails the whole
    /// theme with Platform::DecodingError naming the coding path. Starts the web-font step with resubscription.
    static std::shared_ptr<ZelvoTheme> decode(const Platform::Decoder& decoder);
    /// The twelve keys in their fixed order, "baseThemeIdentifier" null when absent.
    void encode(Platform::Encoder& encoder) const;
    /// The theme JSON, pretty-printed; nothing when writing fails.
    std::optional<Platform::Data> data() const;

    /// Six new screens, the widest first: 2xl and xl disabled, then lg, md, sm and mobile.
    static List<Screen> defaultScreens();

    // Plain fields: stored without notification.
    std::optional<std::string> baseThemeIdentifier;
    std::shared_ptr<ZelvoTheme> baseZelvoTheme;
    std::shared_ptr<const Tailwind::Config> baseTailwindConfig;
    ItemField<bool> isDevTheme { *this, false };
    std::optional<TailwindVersion> baseTailwindVersion;
    ItemField<bool> canEditBaseSettings { *this, false };
    ItemField<bool> baseSettingsDirty { *this, false };
    bool themeIsLoaded = false;
    bool allowDarkMode = true;
    bool legacyV3HoverOnTouch = false;

    Subject themeChanged;
    Subject colorStripsChanged;
    Subject spacingsChanged;
    Subject fontStylesChanged;
    Subject fontFamiliesChanged;
    Subject typographiesChanged;
    Subject shadowsChanged; ///< box and text shadows
    Subject borderWidthsChanged;
    Subject borderRadiiChanged;

    ItemField<std::shared_ptr<Page>> page { *this, std::make_shared<Page>() };
    ItemField<List<Screen>> screens { *this, defaultScreens() };
    ItemField<List<ColorStrip>> colorStrips { *this, {} };
    ItemField<List<Spacing>> spacings { *this, {} };
    ItemField<List<FontStyle>> fontStyles { *this, {} };
    ItemField<List<FontFamily>> fontFamilies { *this, {} };
    ItemField<List<Typography>> typographies { *this, {} };
    ItemField<List<Shadow>> shadows { *this, {} };
    ItemField<List<Shadow>> textShadows { *this, {} };
    ItemField<List<BorderWidth>> borderWidths { *this, {} };
    ItemField<List<BorderRadius>> borderRadii { *this, {} };

    ItemField<std::shared_ptr<Page>> basePage { *this, std::make_shared<Page>() };
    ItemField<List<Screen>> baseScreens { *this, {} };
    ItemField<List<ColorStrip>> baseColorStrips { *this, {} };
    ItemField<List<Spacing>> baseSpacings { *this, Spacing::canonicalScale() };
    ItemField<List<FontStyle>> baseFontStyles { *this, {} };
    ItemField<List<FontFamily>> baseFontFamilies { *this, {} };
    ItemField<List<Typography>> baseTypographies { *this, {} };
    ItemField<List<Shadow>> baseShadows { *this, {} };
    ItemField<List<Shadow>> baseTextShadows { *this, {} };
    ItemField<List<BorderWidth>> baseBorderWidths { *this, {} };
    ItemField<List<BorderRadius>> baseBorderRadii { *this, {} };

    // Changed only by their rebuilds.
    Index<ColorStrip> indexedColorStrips;
    Index<Spacing> indexedSpacings;
    Index<FontStyle> indexedFontStyles;
    Index<FontFamily> indexedFontFamilies;
    Index<Typography> indexedTypographies;
    Index<Shadow> indexedShadows;
    Index<Shadow> indexedTextShadows;
    Index<BorderWidth> indexedBorderWidths;
    Index<BorderRadius> indexedBorderRadii;

    /// Every write also sends themeChanged.
    ItemField<bool> overrideCustomSettings { *this, false };
    /// Held for the host; the theme only keeps them.
    std::optional<Platform::AnyCancellable> devThemeChangeSub;
    std::optional<Platform::AnyCancellable> devInfoChangeSub;

    /// True when a base configuration or else a base theme is present.
    bool isValid() const { return baseTailwindConfig || baseZelvoTheme; }
    TailwindVersion resolvedTailwindVersion() const { return baseTailwindVersion.value_or(TailwindVersion::v3); }
    /// The process's web-font catalogue.
    std::shared_ptr<GoogleFonts> googleFonts() const { return sharedWebFontCatalogue(); }
    /// The custom families followed by the base families.
    List<FontFamily> allFontFamilies() const;

    // Screen lookups. Each call walks allScreens() anew; sorts by width are stable, so equally wide screens keep
    // their allScreens() order.

    /// Screen name to its "screenMinWidth" and "containerMaxWidth" texts (the processor's screen table).
    using ScreenTable = std::map<std::string, std::map<std::string, std::string>>;
    /// The custom screens followed by the base screens.
    List<Screen> allScreens() const;
    /// The enabled screens of allScreens() by name; a later screen of the same name (a base one over a custom
    /// one) replaces the earlier.
    ScreenTable getScreens() const;
    /// The first screen of allScreens() whose standardized name equals the text exactly: a standard screen is
    /// found by its name, any other by its id.
    std::shared_ptr<Screen> screen(std::string_view forId) const;
    std::optional<std::string> screenName(std::string_view forId) const;
    /// The widest enabled screen that starts at or below the width.
    std::shared_ptr<Screen> screen(std::int64_t forSize) const;
    /// The class prefixes of every screen (enabled or not) at most as wide as the given one, widest first; empty
    /// and repeated prefixes stay. The given screen need not belong to the theme.
    std::vector<std::string> responsivePrefixes(const Screen& screen) const;
    /// The widest enabled screen (of equally wide ones the last).
    std::shared_ptr<Screen> maxScreen() const;
    /// The widest enabled screen whose standardized name is "xl" or "2xl".
    std::shared_ptr<Screen> maxFillScreen() const;

    // Value mappings of the custom layer, in the form of the renderers' value mappings: a later item of the same
    // key replaces the earlier. Base items have no entry.
    using Mapping = std::map<std::string, std::string>;
    /// Lower-cased strip id to the strip's token (also for standard names).
    Mapping colorMapping() const;
    /// Family id, unchanged, to the family's token.
    Mapping fontMapping() const;
    /// Style id, unchanged, to the style's token.
    Mapping textSizeMapping() const;
    /// A hash over the (kind, key, token) entries of every item of both layers (base strips hidden by a custom
    /// strip left out, one fresh "auto" spacing entry always in). Order-free, and equal entries do not cancel.
    /// Keyed at random once per process: never store it or compare it across runs.
    std::uint64_t tokenNameMapHash() const;

    // Font families of both layers, custom first.

    /// Custom, then base, families, each kept when its key (a standard name, else the id) was not seen before.
    List<FontFamily> uniqueFontFamilies() const;
    /// Every family of kind resources, custom then base; nothing is de-duplicated.
    List<FontFamily> localFontFamilies() const;
    /// The custom families in their order.
    List<FontFamily> fontFamilyItems() const { return fontFamilies.value(); }
    /// One "@import url('https://<font CSS host>/css2?family=…&display=swap');" line per catalogue family of
    /// the unique web-font families' attached fonts, by family name; lines joined by a line feed, "" when there
    /// are none. Family names from the catalogue are encoded for the URL (spaces as "+").
    std::string googleFontImports() const;

    // The base layer.

    /// Takes the base layer from a resolved base theme: its page and its custom colour strips, spacing steps
    /// (the canonical scale when it has none), shadows, font styles, font families, border widths, border radii
    /// and typographies become this document's base items, the same objects. Its screens and text shadows are
    /// not taken. Follows those items (and this document's own screens) until the next base update, marks the
    /// named web-font families, starts the web-font step without resubscription, stores a new snapshot, clears
    /// the dirty flag and sends themeChanged. Without a base theme it only forgets the former one and stops
    /// following its items; nothing is sent.
    void updateFromBaseTheme(std::shared_ptr<ZelvoTheme> base, const std::vector<std::string>& googleFontNames);
    /// Takes the base layer from a base configuration: stores it, has the resolver resolve it (blocking), and
    /// builds the base strips (keyword colours skipped), spacing steps, shadows, font styles, families, border
    /// widths and radii from each kind's entries merged with its extend entries (extend wins), each list in
    /// text order of the names; follows the new strips, families and the document's own screens until the next
    /// base update; marks the web-font families, starts the web-font step without resubscription and sends
    /// themeChanged. Takes no snapshot. Without a configuration, or when the run fails or its output does not
    /// read, only the configuration is stored and the former base's items are no longer followed.
    void updateFromBaseConfig(std::optional<Tailwind::Config> config, const std::vector<std::string>& googleFontNames,
        FullConfigResolver& resolver);
    /// The same, resolved by the version 3 processor script through a TailwindOperation on the shared transpile
    /// queue; the call waits for it. Called from transpile-queue work it refuses: one line, and it ends as a failed
    /// run does.
    void updateFromBaseConfig(std::optional<Tailwind::Config> config, const std::vector<std::string>& googleFontNames);
    /// The base layer's configuration (base screens, colours, spacing steps, font styles and families) as compact
    /// JSON; nothing when writing fails.
    std::optional<Platform::Data> createBaseTailwindConfig() const;
    /// Switches every base, then custom, family whose font names equal a name exactly to a web-font family
    /// with the same names and no catalogue font.
    void markWebFontFamilies(const std::vector<std::string>& googleFontNames);
    /// Takes over the other document's resolved base layer and baseTailwindVersion. The two documents then
    /// share the same base item objects on purpose (a base edit through one shows in the other); nothing is
    /// followed and nothing sent.
    void copyResolvedBase(const ZelvoTheme& other);

    /// Recomputes baseSettingsDirty: a theme that is not a developer's is clean; a developer's is dirty when a new
    /// snapshot and the stored one differ (one of them absent counts as a difference). Writes only a change.
    void checkBaseSettingsDirty();
    /// The base layer as theme JSON with sorted keys (compact): the document of createBaseTheme(). Nothing when
    /// writing fails.
    std::optional<std::string> baseSettingsSnapshot() const;
    /// Stores a new snapshot and writes false to baseSettingsDirty (always).
    void clearBaseSettingsDirtyState();
    /// A new document (no web-font step) whose custom layer is this document's base layer, the same item
    /// objects, without spacing steps.
    std::shared_ptr<ZelvoTheme> createBaseTheme() const;

    // The theme's Tailwind configuration.

    /// The theme section of both layers, dark mode "class" unless dark mode is allowed, and the hover flag only
    /// when set.
    Tailwind::Config generateTailwindConfig() const;
    /// The same configuration, built at the call and written as compact JSON on the shared pool; nothing when
    /// writing fails.
    Platform::Task<std::optional<std::string>> generateTailwindConfigAsync() const;
    /// The theme's processor, made on the first read and kept; it refers back to this theme weakly. Any thread.
    std::shared_ptr<Processor> processor();
    void setProcessor(std::shared_ptr<Processor> processor);
    /// An action the host may keep here; nothing in the theme calls it.
    std::function<Platform::Task<void>(std::shared_ptr<ZelvoTheme>)> buildTailwind;

    // Item collections. Combined and sorted lists are built anew on every read. An edit writes the list back
    // once (reindex, and for a base list the dirty check), starts the web-font step with resubscription (not
    // for reorders), then sends the kind's subject and themeChanged. An edit that finds nothing does nothing.

    /// The custom strips, then the base strips whose key no custom strip has.
    List<ColorStrip> allColorStrips() const;
    /// The custom steps, the base steps, then a new "auto" step of 1 rem.
    List<Spacing> allSpacings() const;
    List<FontStyle> allStyles() const;
    List<Typography> allTypographies() const;
    List<Shadow> allShadows() const;
    List<Shadow> allTextShadows() const;
    List<BorderWidth> allBorderWidths() const;
    List<BorderRadius> allBorderRadii() const;
    /// The first bearer of each standard name (custom, base, and for spacing a new "auto" step), then the other
    /// custom items and the other base items, each by rem value (stable).
    List<Spacing> sortedAllSpacings() const;
    List<BorderWidth> sortedAllBorderWidth() const;
    List<BorderRadius> sortedAllBorderRadii() const;

    /// A new no-colour strip for the none id; otherwise the strip under the lower-cased id.
    std::shared_ptr<ColorStrip> colorStrip(std::string_view forId) const;
    std::shared_ptr<Spacing> spacing(std::string_view forId) const;
    std::shared_ptr<FontStyle> fontStyle(std::string_view forId) const;
    /// The id exactly as given: font-family keys keep their case.
    std::shared_ptr<FontFamily> fontFamily(std::string_view forId) const;
    std::shared_ptr<Typography> typography(std::string_view forId) const;
    std::shared_ptr<Shadow> shadow(std::string_view forId) const;
    std::shared_ptr<Shadow> textShadow(std::string_view forId) const;
    std::shared_ptr<BorderWidth> borderWidth(std::string_view forId) const;
    std::shared_ptr<BorderRadius> borderRadius(std::string_view forId) const;

    /// Nothing for the none id; a standard colour name itself; otherwise the found strip's token.
    std::optional<std::string> colorStripName(std::string_view forId) const;
    std::optional<std::string> spacingName(std::string_view forId) const;
    std::optional<std::string> fontStyleName(std::string_view forId) const;
    std::optional<std::string> fontName(std::string_view forId) const;
    std::optional<std::string> typographyName(std::string_view forId) const;
    /// The lower-cased name: "DEFAULT" for "default", a standard name as it is, otherwise made safe.
    std::optional<std::string> shadowName(std::optional<std::string_view> forId) const;
    /// The text shadow's name unchanged.
    std::optional<std::string> textShadowName(std::optional<std::string_view> forId) const;
    std::optional<std::string> borderWidthName(std::string_view forId) const;
    std::optional<std::string> borderRadiusName(std::string_view forId) const;

    /// Whether the custom list holds an item of that id.
    bool isCustomFontStyle(const FontStyle& item) const;
    bool isCustomFontFamily(const FontFamily& item) const;
    bool isCustomTypography(const Typography& item) const;
    bool isCustomShadow(const Shadow& item) const;
    bool isCustomTextShadow(const Shadow& item) const;
    /// Whether the custom list holds an item of exactly that name (the item itself counts).
    bool spacingNameExists(const Spacing& item) const;
    bool borderWidthNameExists(const BorderWidth& item) const;
    bool borderRadiusNameExists(const BorderRadius& item) const;
    /// Whether a strip of allColorStrips() has exactly that token.
    bool colorStripNameExists(std::string_view token) const;

    /// "New Color" from "#FF5511", appended.
    void addColor();
    /// "new", 1 rem.
    void addSpacing();
    std::shared_ptr<FontStyle> addFontStyle();
    /// "sans": "Arial, sans-serif".
    std::shared_ptr<FontFamily> addFontFamily();
    std::shared_ptr<Typography> addTypography();
    /// "new" with one default layer.
    std::shared_ptr<Shadow> addShadow();
    std::shared_ptr<Shadow> addTextShadow();
    void addBorderWidth();
    void addBorderRadius();

    /// Appends the object itself; nothing is checked.
    void addSpacing(std::shared_ptr<Spacing> item);
    void addFontStyle(std::shared_ptr<FontStyle> item);
    void addFontFamily(std::shared_ptr<FontFamily> item);
    void addTypography(std::shared_ptr<Typography> item);
    void addShadow(std::shared_ptr<Shadow> item);
    void addTextShadow(std::shared_ptr<Shadow> item);
    void addBorderWidth(std::shared_ptr<BorderWidth> item);
    void addBorderRadius(std::shared_ptr<BorderRadius> item);

    /// The same items as the add operations, put at the front of the base list. The caller decides whether the
    /// base layer may be edited.
    void addBaseColor();
    std::shared_ptr<FontStyle> addBaseFontStyle();
    std::shared_ptr<FontFamily> addBaseFontFamily();
    std::shared_ptr<Typography> addBaseTypography();
    std::shared_ptr<Shadow> addBaseShadow();
    void addBaseBorderWidth();
    void addBaseBorderRadius();

    /// The first item of that id leaves the custom list; failing that, in a developer's theme, the base list.
    void removeColorStrip(const ColorStrip& item);
    void removeFontStyle(const FontStyle& item);
    void removeTypography(const Typography& item);
    void removeShadow(const Shadow& item);
    /// Custom list only, also in a developer's theme.
    void removeSpacing(const Spacing& item);
    void removeFontFamily(const FontFamily& item);
    void removeTextShadow(const Shadow& item);
    void removeBorderWidth(const BorderWidth& item);
    void removeBorderRadius(const BorderRadius& item);
    /// The first item of that id leaves the base list (reindex, dirty check, the kind's subject, themeChanged);
    /// nothing when the base list has none. The caller decides whether the base layer may be edited.
    void removeBaseBorderWidth(const BorderWidth& item);
    void removeBaseBorderRadius(const BorderRadius& item);

    /// Moves the items at the positions, in their order, in front of the item at the destination (to the end
    /// for the list's length), as a list view's move does. A position or destination outside the list changes
    /// nothing. The base forms act only in a developer's theme.
    using Positions = std::set<std::size_t>;
    void moveFontStyle(const Positions& from, std::size_t to);
    void moveBaseFontStyle(const Positions& from, std::size_t to);
    void moveFontFamily(const Positions& from, std::size_t to);
    void moveBaseFontFamily(const Positions& from, std::size_t to);
    void moveTypography(const Positions& from, std::size_t to);
    void moveBaseTypography(const Positions& from, std::size_t to);
    void moveShadow(const Positions& from, std::size_t to);
    void moveBaseShadow(const Positions& from, std::size_t to);

    /// A custom strip (or, in a developer's theme, a base strip) gets a "<name> Copy" right after it; a strip
    /// of neither list gets a copy of the same name appended to the custom list.
    void duplicateColorStrip(const ColorStrip& item);

    void reindexColorStrips();
    void reindexSpacings();
    void reindexFontStyles();
    void reindexFontFamilies();
    void reindexTypographies();
    void reindexShadows();
    void reindexTextShadows();
    void reindexBorderWidths();
    void reindexBorderRadii();

    /// Drops the item subscriptions and follows every custom item present now, forwarding each change as the
    /// kind's row of the forwarding table says. The handlers hold the theme weakly.
    void subscribeToItems();
    /// Loads the web-font catalogue on the shared pool, then on the main executor attaches catalogue fonts to
    /// the web-font families and (with resubscription) renews the subscriptions. Holds the theme until it ends.
    void startWebFontRefresh(Resubscribe resubscribe);
    /// Attaches to every family of kind google without a font (custom, then base) the first catalogue font
    /// whose family equals its font names; then sets themeIsLoaded. Main thread.
    void attachWebFonts(const std::optional<GoogleFontList>& fonts);

private:
    void fieldDidChange(const void* field) override;
    void reindexAll();

    std::optional<std::string> baseSettingsSnapshotData_;
    std::mutex processorMutex_;
    std::shared_ptr<Processor> processor_;
    std::vector<Platform::AnyCancellable> subs_;
    std::vector<Platform::AnyCancellable> baseConfigSubs_;
};

}
