/*
 * Reads text from a pasteboard in three forms: HTML as a string, RTF as attributed text, and the
 * older application's archive. Each function asks for its own type and gives nullopt when the type
 * is absent or does not decode.
 */
#include "TNZelvoExtensions/PasteboardText.h"

#include "TNZelvoExtensions/ClassicStyledTextPasteboard.h"
#include "TNZelvoExtensions/PasteboardTypes.h"

#include <Platform/Pasteboard.h>
#include <Platform/RTFReader.h>
#include <Platform/TextDecoding.h>

namespace TNZelvoExtensions {

namespace {

// Borrows the bytes, so the data must outlive the view.
std::string_view view(const Platform::Data& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}

std::optional<std::string> htmlString(const Platform::Pasteboard& pasteboard)
{
    std::optional<Platform::Data> data = pasteboard.data(Platform::Pasteboard::html);
    if (!data)
        return std::nullopt;
    if (auto text = Platform::decodeText(view(*data), "UTF-8"))
        return text;
    if (auto text = Platform::decodeUTF16(view(*data)))
        return text;
    // Comes last because a single-byte encoding accepts nearly any input and would hide the UTF-16
    // attempt.
    return Platform::decodeText(view(*data), "windows-1252");
}

std::optional<Platform::AttributedText> attributedStringFromRTF(const Platform::Pasteboard& pasteboard)
{
    // RTFD is preferred. If it is unreadable or holds no characters, the plain RTF still gets its
    // turn.
    if (std::optional<Platform::Data> rtfd = pasteboard.data(Platform::Pasteboard::rtfd)) {
        if (auto text = Platform::RTFReader::readRTFD(*rtfd); text && text->length() >= 1)
            return text;
    }
    if (std::optional<Platform::Data> rtf = pasteboard.data(Platform::Pasteboard::rtf)) {
        if (auto text = Platform::RTFReader::readRTF(*rtf); text && text->length() >= 1)
            return text;
    }
    return std::nullopt;
}

std::optional<Platform::AttributedText> attributedStringFromClassicStyledText(const Platform::Pasteboard& pasteboard)
{
    std::optional<Platform::Data> data = pasteboard.data(PasteboardType::tnStyledText);
    if (!data)
        return std::nullopt;
    return ClassicStyledTextPasteboard::unarchive(*data);
}

}
