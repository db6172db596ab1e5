#include "TNZelvoExtensions/ClassicStyledTextPasteboard.h"

#include <Platform/KeyedArchive.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace TNZelvoExtensions {

namespace {

using Platform::AttributedText;
using Object = Platform::KeyedArchive::Object;

std::optional<AttributedText::Font> fontAttribute(const Object& font)
{
    if (!font.isKindOf("NSFont"))
        return std::nullopt;
    std::optional<Object> name = font.member("NSName");
    std::optional<Object> size = font.member("NSSize");
    std::string faceName = name ? name->string().value_or("") : "";
    return AttributedText::Font { faceName, size ? size->real().value_or(12) : 12, ClassicStyledTextPasteboard::fontTraitsForName(faceName) };
}

std::optional<AttributedText::Link> linkAttribute(const Object& link)
{
    if (std::optional<std::string> text = link.string())
        return AttributedText::Link(*text);
    if (link.isKindOf("NSURL")) {
        std::optional<Object> relative = link.member("NS.relative");
        std::optional<std::string> text = relative ? relative->string() : std::nullopt;
        if (!text)
            return std::nullopt;
        std::optional<Platform::URL> url;
        if (std::optional<Object> base = link.member("NS.base"); base && base->isKindOf("NSURL")) {
            std::optional<Object> baseText = base->member("NS.relative");
            if (auto baseURL = baseText ? Platform::URL::parse(baseText->string().value_or("")) : std::nullopt)
                url = Platform::URL::parse(*text, *baseURL);
        } else {
            url = Platform::URL::parse(*text);
        }
        // A URL the parser refuses still carries its text.
        return url ? AttributedText::Link(*url) : AttributedText::Link(*text);
    }
    if (!link.className())
        return std::nullopt;
    // Any other object: its plain named values, read as data.
    AttributedText::LinkObject object;
    for (const std::string& key : link.memberKeys()) {
        std::optional<Object> value = link.member(key);
        if (!value)
            continue;
        if (auto text = value->string())
            object.values.emplace(key, *text);
        else if (auto flag = value->boolean())
            object.values.emplace(key, *flag);
        else if (auto number = value->integer())
            object.values.emplace(key, *number);
        else if (auto real = value->real())
            object.values.emplace(key, *real);
    }
    return AttributedText::Link(std::move(object));
}

AttributedText::Attributes attributes(const Object& dictionary)
{
    AttributedText::Attributes result;
    std::optional<std::vector<std::pair<Object, Object>>> pairs = dictionary.dictionary();
    if (!pairs)
        return result;
    for (const auto& [keyObject, value] : *pairs) {
        std::optional<std::string> key = keyObject.string();
        if (!key)
            continue;
        if (*key == "NSFont")
            result.font = fontAttribute(value);
        else if (*key == "NSUnderline")
            result.underlineStyle = value.integer();
        else if (*key == "NSLink")
            result.link = linkAttribute(value);
    }
    return result;
}

// Run lengths and attribute indexes of "NSAttributeInfo": pairs of unsigned numbers, each in base-128 groups,
// least significant first, the high bit marking that another group follows.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> attributeRuns(const Platform::Data& info)
{
    std::vector<std::size_t> numbers;
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (std::uint8_t byte : info) {
        if (shift > 56)
            return std::nullopt;
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (byte & 0x80) {
            shift += 7;
            continue;
        }
        numbers.push_back(static_cast<std::size_t>(value));
        value = 0;
        shift = 0;
    }
    if (shift != 0 || numbers.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < numbers.size(); i += 2)
        runs.emplace_back(numbers[i], numbers[i + 1]);
    return runs;
}

// The runs are applied in one pass, each attribute dictionary read once: an archive may hold very many runs.
// Runs past the end of the text are cut off; text after the last run keeps no attributes.
AttributedText applyRuns(const std::u16string& string, const std::vector<Object>& list, const std::vector<std::pair<std::size_t, std::size_t>>& runs)
{
    std::vector<std::optional<AttributedText::Attributes>> read(list.size());
    AttributedText text;
    std::size_t position = 0;
    for (const auto& [length, index] : runs) {
        if (position >= string.size())
            break;
        std::size_t taken = std::min(length, string.size() - position);
        AttributedText::Attributes runAttributes;
        if (index < list.size()) {
            if (!read[index])
                read[index] = attributes(list[index]);
            runAttributes = *read[index];
        }
        text.append(std::u16string_view(string).substr(position, taken), runAttributes);
        position += taken;
    }
    if (position < string.size())
        text.append(std::u16string_view(string).substr(position), {});
    return text;
}

std::optional<AttributedText> attributedText(const Object& object)
{
    if (!object.isKindOf("NSAttributedString"))
        return std::nullopt;
    std::optional<Object> stringObject = object.member("NSString");
    std::optional<std::string> string = stringObject ? stringObject->string() : std::nullopt;
    if (!string)
        return std::nullopt;
    AttributedText text(*string);
    std::optional<Object> attributesObject = object.member("NSAttributes");
    if (!attributesObject)
        return text;
    if (std::optional<std::vector<Object>> list = attributesObject->array(); list && !attributesObject->dictionary()) {
        std::optional<Object> infoObject = object.member("NSAttributeInfo");
        std::optional<Platform::Data> info = infoObject ? infoObject->data() : std::nullopt;
        auto runs = info ? attributeRuns(*info) : std::nullopt;
        if (!runs)
            return text;
        return applyRuns(text.string(), *list, *runs);
    }
    text.setAttributes(attributes(*attributesObject), { 0, text.length() });
    return text;
}

bool containsWord(const std::string& lowered, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return lowered.find(word) != std::string::npos; });
}

}

std::uint32_t ClassicStyledTextPasteboard::fontTraitsForName(std::string_view name)
{
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::uint32_t traits = 0;
    if (containsWord(lowered, { "bold", "black", "heavy" }))
        traits |= AttributedText::boldTrait;
    if (containsWord(lowered, { "italic", "oblique" }))
        traits |= AttributedText::italicTrait;
    return traits;
}

std::optional<AttributedText> ClassicStyledTextPasteboard::unarchive(const Platform::Data& bytes)
{
    std::optional<Platform::KeyedArchive> archive;
    try {
        archive = Platform::KeyedArchive::read(bytes);
    } catch (const Platform::PropertyListError&) {
        return std::nullopt;
    }
    std::optional<Object> root = archive->top("root");
    if (!root)
        return std::nullopt;
    std::optional<std::vector<std::pair<Object, Object>>> entries = root->dictionary();
    if (!entries)
        return std::nullopt;
    for (const auto& [key, value] : *entries) {
        if (key.string() != "selection")
            continue;
        std::optional<AttributedText> text = attributedText(value);
        if (text && text->length() >= 1)
            return text;
        return std::nullopt;
    }
    return std::nullopt;
}

}
