#pragma once
// The web-font catalogue: its fonts and files, the request that loads it, and the process-wide loader that
// loads it once and shares it with every caller.

#include <Platform/Forward.h>
#include <Platform/URL.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

/// The eighteen weight and italic styles a catalogue file can have; the raw text is the catalogue's key.
enum class GoogleFontStyle {
    thin, thinItalic, extraLight, extraLightItalic, light, lightItalic, normal, normalItalic, medium, mediumItalic,
    semiBold, semiBoldItalic, bold, boldItalic, extraBold, extraBoldItalic, black, blackItalic,
};
/// "100", "100italic", ..., "regular", "italic", ..., "900italic".
std::string_view rawValue(GoogleFontStyle style);
/// Exact comparison with the eighteen raw texts.
std::optional<GoogleFontStyle> googleFontStyle(std::string_view text);
std::string_view friendlyName(GoogleFontStyle style);
int weight(GoogleFontStyle style);
bool isItalic(GoogleFontStyle style);

/// One downloadable file of a catalogue font. Equal by id, which is fresh on every load.
struct GoogleFontFile {
    std::string id;
    std::string family;
    GoogleFontStyle style;
    /// The address as the catalogue wrote it; it was checked to parse when the catalogue was read. Kept as text
    /// because a catalogue holds tens of thousands of files.
    std::string urlText;

    /// Where the file is downloaded.
    Platform::URL url() const;
};

/// One font of the catalogue, read-only after decoding and shared by every caller. Equal by family.
struct GoogleFont {
    std::string family;
    std::vector<std::shared_ptr<const GoogleFontFile>> files; ///< by weight, each upright style before its italic
    std::string version;
    std::string category;

    const std::string& id() const { return family; }
    /// "family", "files", "version" and "category" required. File keys that are no style are skipped, and so are
    /// files whose URL does not parse. Throws Platform::DecodingError.
    static std::shared_ptr<GoogleFont> decode(const Platform::Decoder& decoder);
};

using GoogleFontList = std::vector<std::shared_ptr<const GoogleFont>>;

/// The decoded catalogue answer: "kind" and "items" required.
struct GoogleResponse {
    std::string kind;
    GoogleFontList items;
    static GoogleResponse decode(const Platform::Decoder& decoder);
};

/// Why a catalogue load failed. The message never holds the API key.
class GoogleFontsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Settings, read from the environment: the catalogue's API key (ZELVO_WEBFONT_API_KEY, no default), the
/// catalogue's host (ZELVO_WEBFONT_CATALOGUE_HOST, default "www.googleapis.com") and the host of the font CSS
/// service (ZELVO_FONT_CSS_HOST, default "fonts.googleapis.com"). A host may carry a port.
struct WebFontSettings {
    static std::optional<std::string> apiKey();
    static std::string catalogueHost();
    static std::string fontCSSHost();
};

/// One request to the catalogue.
class GoogleFontService {
public:
    GoogleFontService(std::string apiKey, std::string host);
    /// "https://<host>/webfonts/v1/webfonts?key=<key>&sort=alpha"; the body is decoded whatever the status.
    /// Throws GoogleFontsError (no key, a host that forms no URL, a transport failure, a body that does not
    /// decode).
    GoogleFontList fetchFonts() const;

private:
    std::string apiKey_;
    std::string host_;
};

/// Loads the catalogue once per process: callers that arrive while a load runs share its outcome; a success is
/// kept for good, a failure forgotten so that the next call loads again. Safe from any thread; getFonts()
/// blocks its caller, so call it off the main thread.
class GoogleFonts {
public:
    using Fetch = std::function<GoogleFontList()>;

    /// The process's instance: by default one loading with GoogleFontService and the settings.
    static std::shared_ptr<GoogleFonts> shared();
    /// Replaces the process's instance (a host or a test pointing it elsewhere) and gives back the former one;
    /// null restores the default.
    static std::shared_ptr<GoogleFonts> replaceShared(std::shared_ptr<GoogleFonts> fonts);
    explicit GoogleFonts(Fetch fetch);

    /// The catalogue's fonts in its order. Throws what the load threw.
    GoogleFontList getFonts();

private:
    Fetch fetch_;
    std::mutex mutex_;
    std::optional<GoogleFontList> loaded_;
    std::optional<std::shared_future<GoogleFontList>> inProgress_;
};

}
