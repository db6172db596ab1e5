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

#include <map>
#include <optional>
#include <unordered_map>

namespace TNTailwind {

namespace Tailwind {
struct Config;
}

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
    std::vector<Platform::AnyCancellable> subs_;
    std::vector<Platform::AnyCancellable> baseConfigSubs_;
};

}
