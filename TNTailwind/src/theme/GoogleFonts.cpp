/*
 * Loads the web-font catalogue over HTTPS and shares it within the process. GoogleFonts caches the
 * list and lets callers that arrive together wait for one fetch; GoogleFontService makes the
 * request and decodes the answer into fonts and their files. The settings come from environment
 * variables, with default hosts where none is given. Failures of the request or of the decoding
 * surface as GoogleFontsError, with the key replaced in the message.
 */
#include "TNTailwind/theme/GoogleFonts.h"

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/JSONCoding.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>
#include <Platform/UUID.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include <sys/random.h>

namespace TNTailwind {

namespace {

struct StyleRow {
    GoogleFontStyle style;
    const char* raw;
    const char* friendly;
    int weight;
    bool italic;
};

// The rows must stand in the order of the enum, because row() uses the style's value as an index.
// A new style needs its row at the matching place and a larger array size.
constexpr std::array<StyleRow, 18> styleRows { {
    { GoogleFontStyle::thin, "100", "Thin", 100, false },
    { GoogleFontStyle::thinItalic, "100italic", "Thin Italic", 100, true },
    { GoogleFontStyle::extraLight, "200", "Extra Light", 200, false },
    { GoogleFontStyle::extraLightItalic, "200italic", "Extra Light Italic", 200, true },
    { GoogleFontStyle::light, "300", "Light", 300, false },
    { GoogleFontStyle::lightItalic, "300italic", "Light Italic", 300, true },
    { GoogleFontStyle::normal, "regular", "Normal", 400, false },
    { GoogleFontStyle::normalItalic, "italic", "Italic", 400, true },
    { GoogleFontStyle::medium, "500", "Medium", 500, false },
    { GoogleFontStyle::mediumItalic, "500italic", "Medium Italic", 500, true },
    { GoogleFontStyle::semiBold, "600", "Semi Bold", 600, false },
    { GoogleFontStyle::semiBoldItalic, "600italic", "Semi Bold Italic", 600, true },
    { GoogleFontStyle::bold, "700", "Bold", 700, false },
    { GoogleFontStyle::boldItalic, "700italic", "Bold Italic", 700, true },
    { GoogleFontStyle::extraBold, "800", "Extra Bold", 800, false },
    { GoogleFontStyle::extraBoldItalic, "800italic", "Extra Bold Italic", 800, true },
    { GoogleFontStyle::black, "900", "Black", 900, false },
    { GoogleFontStyle::blackItalic, "900italic", "Black Italic", 900, true },
} };

const StyleRow& row(GoogleFontStyle style)
{
    return styleRows[static_cast<std::size_t>(style)];
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable. Both unset and empty come back as "", which the
    // settings treat alike.
    return value ? value : "";
}

// Every occurrence of the key in a text replaced, so that no error message can carry it.
std::string redacted(std::string text, const std::string& key)
{
    // An empty key would be found at every position, and the loop below would never end.
    if (key.empty())
        return text;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "<api key>");
    return text;
}

// A fresh random (version 4) UUID text. A catalogue has tens of thousands of files, so the random bytes are
// drawn from the kernel a page at a time instead of once per id.
std::string fileId()
{
    // Each thread has its own pool, so no lock is needed. The position starts at the end, which
    // makes the first call fill it.
    thread_local std::array<std::uint8_t, 4096> pool;
    thread_local std::size_t used = pool.size();
    // 4096 bytes serve 256 ids of 16 bytes; the next call fills the pool again.
    if (used + 16 > pool.size()) {
        std::size_t filled = 0;
        while (filled < pool.size()) {
            // getrandom may return fewer bytes than asked or be interrupted by a signal, so the
            // loop goes on until the pool is full.
            ssize_t count = getrandom(pool.data() + filled, pool.size() - filled, 0);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                // The position still marks the pool as used up, so a half-filled pool is never
                // read and the next call tries again.
                return newItemId();
            }
            filled += std::size_t(count);
        }
        used = 0;
    }
    Platform::UUID::Bytes bytes;
    std::copy_n(pool.begin() + used, 16, bytes.begin());
    used += 16;
    // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
    // the variant: 0xAB turns into 0x4B, and 0xFF into 0xBF.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    return Platform::UUID(bytes).uuidString();
}

// Every byte outside the unreserved URL characters percent-encoded.
std::string queryValue(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // A plain char may be negative for bytes above 127, which would index outside the hex
        // digits. "a+b" gives "a%2Bb".
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

}

std::string_view rawValue(GoogleFontStyle style) { return row(style).raw; }
std::string_view friendlyName(GoogleFontStyle style) { return row(style).friendly; }
int weight(GoogleFontStyle style) { return row(style).weight; }
bool isItalic(GoogleFontStyle style) { return row(style).italic; }

// Matches the catalogue's own keys exactly. An unknown key gives nothing, which is how decode
// filters the file list.
std::optional<GoogleFontStyle> googleFontStyle(std::string_view text)
{
    for (const auto& r : styleRows) {
        if (text == r.raw)
            return r.style;
    }
    return std::nullopt;
}

Platform::URL GoogleFontFile::url() const
{
    // A text that does not parse gives a default URL instead of an error. Files made by
    // GoogleFont::decode have already passed this parse.
    return Platform::URL::parse(urlText).value_or(Platform::URL());
}

std::shared_ptr<GoogleFont> GoogleFont::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto font = std::make_shared<GoogleFont>();
    font->family = c.decode<std::string>("family");
    // Only the keys that are styles are kept, so the others are never copied.
    std::vector<std::pair<GoogleFontStyle, std::string>> files;
    auto object = c.nestedContainer("files");
    object.decodeEach<std::string>([&](const std::string& key, std::string&& address) {
        if (auto style = googleFontStyle(key))
            files.emplace_back(*style, std::move(address));
    });
    font->version = c.decode<std::string>("version");
    font->category = c.decode<std::string>("category");
    // The styles are declared by weight, each upright style before its italic one: the catalogue order.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    font->files.reserve(files.size());
    for (auto& [style, address] : files) {
        // One address that does not parse drops only that file; the font keeps its others.
        if (!Platform::URL::parse(address))
            continue;
        // The id is new on each decode, so it cannot identify a file across two loads of the
        // catalogue.
        font->files.push_back(std::make_shared<const GoogleFontFile>(GoogleFontFile { fileId(), font->family, style, std::move(address) }));
    }
    return font;
}

GoogleResponse GoogleResponse::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    GoogleResponse response;
    response.kind = c.decode<std::string>("kind");
    auto items = c.decode<std::vector<std::shared_ptr<GoogleFont>>>("items");
    // Copies the pointers into the list type the service returns; the fonts themselves are not
    // duplicated.
    response.items.assign(items.begin(), items.end());
    return response;
}

std::optional<std::string> WebFontSettings::apiKey()
{
    std::string key = environment("ZELVO_WEBFONT_API_KEY");
    // A variable that is set but empty counts as no key.
    if (key.empty())
        return std::nullopt;
    return key;
}

std::string WebFontSettings::catalogueHost()
{
    std::string host = environment("ZELVO_WEBFONT_CATALOGUE_HOST");
    return host.empty() ? "www.googleapis.com" : host;
}

std::string WebFontSettings::fontCSSHost()
{
    std::string host = environment("ZELVO_FONT_CSS_HOST");
    return host.empty() ? "fonts.googleapis.com" : host;
}

GoogleFontService::GoogleFontService(std::string apiKey, std::string host)
    : apiKey_(std::move(apiKey))
    , host_(std::move(host))
{
}

GoogleFontList GoogleFontService::fetchFonts() const
{
    // Checked before anything else, so a missing key costs no network call and the message names
    // the variable to set.
    if (apiKey_.empty())
        throw GoogleFontsError("The web-font catalogue needs an API key (ZELVO_WEBFONT_API_KEY); no request was sent");
    // The key is percent-encoded so that a character such as "&" in it cannot start another query
    // parameter.
    auto url = Platform::URL::parse("https://" + host_ + "/webfonts/v1/webfonts?key=" + queryValue(apiKey_)
        + "&sort=alpha");
    // The host can come from the environment, so the joined text may fail to parse or may hold no
    // host.
    if (!url || !url->host() || url->host()->empty())
        throw GoogleFontsError("The web-font catalogue host '" + redacted(host_, apiKey_) + "' forms no URL");
    try {
        Platform::URLRequest request { *url };
        request.timeoutInterval = 60;
        auto response = Platform::URLLoader::load(request);
        return Platform::JSONDecoder().decode<GoogleResponse>(response.data).items;
    } catch (const std::exception& error) {
        // The request URL contains the key and an error text may quote it, so the host and the
        // message are both redacted before they are passed on.
        throw GoogleFontsError("The web-font catalogue at " + redacted(host_, apiKey_) + " could not be loaded: "
            + redacted(error.what(), apiKey_));
    }
}

namespace {

std::shared_ptr<GoogleFonts> defaultCatalogue()
{
    // The settings are read when the fetch runs, not when the catalogue is created. A missing key
    // becomes "", which fetchFonts refuses.
    return std::make_shared<GoogleFonts>([] {
        return GoogleFontService(WebFontSettings::apiKey().value_or(""), WebFontSettings::catalogueHost()).fetchFonts();
    });
}

// Never destroyed: web-font steps still running on the pool while the process exits read them.
std::mutex& sharedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<GoogleFonts>& sharedInstance()
{
    static auto* instance = new std::shared_ptr<GoogleFonts>(defaultCatalogue());
    return *instance;
}

}

std::shared_ptr<GoogleFonts> GoogleFonts::shared()
{
    std::lock_guard lock(sharedMutex());
    // The pointer is copied under the lock, so a caller keeps its catalogue alive even if
    // replaceShared swaps it right after.
    return sharedInstance();
}

std::shared_ptr<GoogleFonts> GoogleFonts::replaceShared(std::shared_ptr<GoogleFonts> fonts)
{
    std::lock_guard lock(sharedMutex());
    auto former = std::move(sharedInstance());
    // Null brings back a new default catalogue with nothing loaded. The former one is returned so
    // that the caller can put it back.
    sharedInstance() = fonts ? std::move(fonts) : defaultCatalogue();
    return former;
}

GoogleFonts::GoogleFonts(Fetch fetch)
    : fetch_(std::move(fetch))
{
}

// The first caller fetches, callers during the fetch wait for its outcome, and later ones get the
// cached list. Three threads calling at once on an empty cache cause one fetch.
GoogleFontList GoogleFonts::getFonts()
{
    std::unique_lock lock(mutex_);
    if (loaded_)
        return *loaded_;
    if (inProgress_) {
        // The future is copied under the lock because the fetching thread resets inProgress_.
        // Waiting happens without the lock, which that thread needs to finish; get() returns its
        // list or throws its error.
        auto running = *inProgress_;
        lock.unlock();
        return running.get();
    }
    std::promise<GoogleFontList> outcome;
    inProgress_ = outcome.get_future().share();
    // The fetch runs without the lock, so others can find inProgress_ and join instead of blocking
    // on the mutex.
    lock.unlock();
    try {
        auto fonts = fetch_();
        lock.lock();
        // Storing the list and clearing inProgress_ under one lock leaves no moment at which a new
        // caller sees neither and fetches again.
        loaded_ = fonts;
        inProgress_.reset();
        lock.unlock();
        outcome.set_value(fonts);
        return fonts;
    } catch (...) {
        lock.lock();
        // A failure is not cached: those already waiting receive the same exception, and the next
        // call starts a new fetch.
        inProgress_.reset();
        lock.unlock();
        outcome.set_exception(std::current_exception());
        throw;
    }
}

}
