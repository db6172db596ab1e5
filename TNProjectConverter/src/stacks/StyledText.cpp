/*
 * Decodes the text attachments and links held in styled text, and reads and writes the styled-text
 * plugin that carries such text. ZelvoTNStyledPlugin::unarchive registers its own classes with an
 * unarchiver, which then calls their decode methods while the root object is read. The two link
 * classes read much the same keys into different results: TNLink keeps named values for a text
 * run, while ZelvoTNLink works out a typed link. Object reads go through one helper that turns a
 * decoding error into an absent value, so a damaged part costs its own value and the rest is still
 * read.
 */
#include "TNProjectConverter/stacks/StyledText.h"

#include "TNProjectConverter/archives/CoderHelpers.h"

#include "TNZelvoExtensions/StringHelpers.h"

namespace TNProjectConverter {

namespace {

// What a keyed read of this record family yields: the value, absent when missing or refused.
std::optional<Platform::AnyValue> readObject(Platform::KeyedDecoder& coder, std::string_view key)
{
    // Only DecodingError is absorbed here; any other exception leaves the decode method that
    // asked.
    try {
        return coder.decodeObject(key);
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

// All or nothing: one member that is not a string refuses the whole dictionary, so callers never
// work with part of one.
std::optional<std::map<std::string, std::string>> stringDictionary(const Platform::AnyValue& value)
{
    const auto* dictionary = value.as<Platform::AnyValue::Dictionary>();
    if (!dictionary)
        return std::nullopt;
    std::map<std::string, std::string> result;
    for (const auto& [key, member] : *dictionary) {
        const auto* text = member.as<std::string>();
        if (!text)
            return std::nullopt;
        result.emplace(key, *text);
    }
    return result;
}

// Keeps a missing key (no value) apart from a key stored with empty text.
std::optional<std::string> entry(const std::map<std::string, std::string>& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? std::nullopt : std::optional<std::string>(found->second);
}

}

void TNTextAttachment::decode(Platform::KeyedDecoder& coder)
{
    if (auto first = readObject(coder, "$0")) {
        if (const auto* dictionary = first->as<Platform::AnyValue::Dictionary>())
            attributes = *dictionary;
    }
    (void)readObject(coder, "$1");
    // A record of another class leaves wrapper as it was.
    if (auto third = readObject(coder, "$2")) {
        if (const auto* record = third->as<Platform::ArchivedRecord>(); record && record->isKindOf("NSFileWrapper"))
            wrapper = *record;
    }
    resourceIdentifier = decodeIfPresent<std::string>(coder, "resourceIdentifier");
}

void TNLink::decode(Platform::KeyedDecoder& coder)
{
    name = decodeIfPresent<std::string>(coder, "name");
    subpageID = decodeIfPresent<std::string>(coder, "subpageID");
    anchor = decodeIfPresent<std::string>(coder, "anchor");
    // A link without this key counts as internal here, but as not internal in ZelvoTNLink::decode.
    internal = decodeIfPresent<bool>(coder, "internal").value_or(true);
    asset = decodeIfPresent<std::int64_t>(coder, "asset").value_or(0);
    auto stored = readObject(coder, "attributes");
    auto dictionary = stored ? stringDictionary(*stored) : std::nullopt;
    // A readable dictionary wins over the separate keys, and an entry it lacks stays absent.
    // Without one, missing separate keys become empty text, so all four end up among the named
    // values.
    if (dictionary) {
        href = entry(*dictionary, "href");
        target = entry(*dictionary, "target");
        title = entry(*dictionary, "title");
        rel = entry(*dictionary, "rel");
    } else {
        href = decodeIfPresent<std::string>(coder, "href").value_or("");
        target = decodeIfPresent<std::string>(coder, "target").value_or("");
        title = decodeIfPresent<std::string>(coder, "title").value_or("");
        rel = decodeIfPresent<std::string>(coder, "rel").value_or("");
    }
    if (target == "self")
        target = "";

    // The run's link keeps these as its named values.
    Platform::AnyValue::Dictionary values;
    // Leaves out absent values but keeps empty ones.
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            values.emplace(key, Platform::AnyValue(*value));
    };
    put("name", name);
    put("subpageID", subpageID);
    put("anchor", anchor);
    values.emplace("internal", Platform::AnyValue(internal));
    values.emplace("asset", Platform::AnyValue(asset));
    put("href", href);
    put("target", target);
    put("title", title);
    put("rel", rel);
    setValues(std::move(values));
}

void ZelvoTNLink::decode(Platform::KeyedDecoder& coder)
{
    bool internal = decodeIfPresent<bool>(coder, "internal").value_or(false);
    std::map<std::string, std::string> attributes;
    // The presence of the key decides, not its content: an unreadable dictionary gives no
    // attributes, and the separate keys are not tried.
    if (coder.contains("attributes")) {
        auto stored = readObject(coder, "attributes");
        attributes = (stored ? stringDictionary(*stored) : std::nullopt).value_or(std::map<std::string, std::string> {});
    } else {
        for (const char* key : { "title", "rel", "href", "target" })
            attributes[key] = decodeIfPresent<std::string>(coder, key).value_or("");
        if (attributes["target"] == "self")
            attributes["target"] = "";
    }
    // The address moves into the link type, so href must not stay among the remaining attributes.
    std::string address = attributes.count("href") ? attributes["href"] : std::string();
    attributes.erase("href");

    bool opensNewWindow = false;
    // With "_blank" the flag is set and the entry goes; an empty target just goes; any other
    // target stays as an attribute.
    if (auto target = attributes.find("target"); target != attributes.end()) {
        if (target->second == "_blank") {
            opensNewWindow = true;
            attributes.erase(target);
        } else if (target->second.empty()) {
            attributes.erase(target);
        }
    }

    using LinkType = TNZelvoExtensions::TNLinkInfo::LinkType;
    LinkType type = LinkType::noLink();
    constexpr std::string_view resourcePrefix = "tn://resource.";
    // The order matters: an internal link takes its address as a page whatever it looks like, and
    // the resource prefix is tested before general URL parsing. An address that fits none of these
    // stays noLink.
    if (internal)
        type = LinkType::page(address, std::nullopt);
    else if (address.starts_with(resourcePrefix))
        type = LinkType::resource(TNZelvoExtensions::removingPrefix(address, resourcePrefix));
    else if (auto url = Platform::URL::parse(address))
        type = LinkType::url(*url);
    info = TNZelvoExtensions::TNLinkInfo { std::move(type), opensNewWindow, std::move(attributes) };
}

std::shared_ptr<ZelvoTNStyledPlugin> ZelvoTNStyledPlugin::unarchive(const Platform::Data& data)
{
    // Open decoding with only this page's classes mapped: an object of any other application class is
    // absent where it appears, so nothing but these and the platform's values is ever built.
    Platform::KeyedUnarchiver unarchiver(data);
    unarchiver.setRequiresSecureCoding(false);
    unarchiver.setClass<ZelvoTNStyledPlugin>(archivedName);
    unarchiver.setClass<TNTextAttachment>(TNTextAttachment::archivedName);
    unarchiver.setClass<TNLink>(TNLink::archivedName);
    std::optional<Platform::AnyValue> root;
    // A failed read, a missing root and a root of another class all reach the caller as
    // StyledDecodeError.
    try {
        root = unarchiver.decodeTopLevelObject("root");
    } catch (const Platform::DecodingError&) {
        throw StyledDecodeError();
    }
    auto plugin = root ? Platform::instanceOf<ZelvoTNStyledPlugin>(*root) : nullptr;
    if (!plugin)
        throw StyledDecodeError();
    return plugin;
}

void ZelvoTNStyledPlugin::decode(Platform::KeyedDecoder& coder)
{
    // Missing or unreadable text gives an empty text instead of a failure.
    auto text = readObject(coder, "text");
    const auto* attributed = text ? text->as<Platform::AttributedText>() : nullptr;
    attributedText = attributed ? *attributed : Platform::AttributedText {};
    makeAllFontsWebSafe = decodeIfPresent<bool>(coder, "makeAllFontsWebSafe").value_or(false);
}

void ZelvoTNStyledPlugin::encode(Platform::KeyedEncoder& coder) const
{
    // These keys must match the ones decode reads.
    coder.encodeObject("text", Platform::AnyValue::object(attributedText));
    coder.encodeObject("makeAllFontsWebSafe", Platform::AnyValue(makeAllFontsWebSafe));
}

}
