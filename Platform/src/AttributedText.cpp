#include "Platform/AttributedText.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {

std::u16string utf16FromUTF8(std::string_view text)
{
    // Never more code units than bytes: written in place, then cut to the length used. Blocks of ASCII (most
    // text, and archives hold whole documents in one string) are widened without decoding.
    std::u16string out(text.size(), u'\0');
    char16_t* written = out.data();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    constexpr int32_t block = 16;
    for (int32_t i = 0; i < length;) {
        if (length - i >= block) {
#if defined(__SSE2__)
            // Every x86-64 processor has these: the compiler does not widen the plain loop below by itself.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            if (_mm_movemask_epi8(chunk) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(written), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(written + 8), _mm_unpackhi_epi8(chunk, zero));
                written += block;
                i += block;
                continue;
            }
#else
            uint8_t any = 0;
            for (int32_t k = 0; k < block; ++k)
                any |= bytes[i + k];
            if (any < 0x80) {
                for (int32_t k = 0; k < block; ++k)
                    written[k] = bytes[i + k];
                written += block;
                i += block;
                continue;
            }
#endif
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        if (c <= 0xFFFF) {
            *written++ = static_cast<char16_t>(c);
        } else {
            *written++ = static_cast<char16_t>(U16_LEAD(c));
            *written++ = static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    out.resize(static_cast<std::size_t>(written - out.data()));
    return out;
}

std::string utf8FromUTF16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        char buffer[4];
        int32_t written = 0;
        U8_APPEND_UNSAFE(buffer, written, c);
        out.append(buffer, static_cast<std::size_t>(written));
    }
    return out;
}

const AttributedText::Value* AttributedText::LinkObject::value(std::string_view key) const
{
    auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

AttributedText::AttributedText(std::string_view text, const Attributes& attributes)
{
    append(text, attributes);
}

AttributedText::AttributedText(std::u16string text, const Attributes& attributes)
    : text_(std::move(text))
{
    appendRun(runs_, text_.size(), attributes);
}

AttributedText AttributedText::withRuns(std::u16string text, std::vector<RunSpec> runs)
{
    AttributedText result;
    result.text_ = std::move(text);
    const std::size_t length = result.text_.size();
    result.runs_.reserve(runs.size() + 1);
    std::size_t position = 0;
    for (RunSpec& run : runs) {
        if (position >= length)
            break;
        std::size_t taken = std::min(run.length, length - position);
        appendRun(result.runs_, taken, std::move(run.attributes));
        position += taken;
    }
    if (position < length)
        appendRun(result.runs_, length - position, nullptr);
    return result;
}

namespace {

const std::shared_ptr<const AttributedText::Attributes>& noAttributes()
{
    static const auto none = std::make_shared<const AttributedText::Attributes>();
    return none;
}

}

void AttributedText::appendRun(std::vector<Run>& runs, std::size_t length, const Attributes& attributes)
{
    if (length == 0)
        return;
    if (!runs.empty() && *runs.back().attributes == attributes)
        runs.back().end += length;
    else
        runs.push_back({ (runs.empty() ? 0 : runs.back().end) + length, std::make_shared<const Attributes>(attributes) });
}

void AttributedText::appendRun(std::vector<Run>& runs, std::size_t length, SharedAttributes attributes)
{
    if (length == 0)
        return;
    if (!attributes)
        attributes = noAttributes();
    if (!runs.empty() && (runs.back().attributes == attributes || *runs.back().attributes == *attributes))
        runs.back().end += length;
    else
        runs.push_back({ (runs.empty() ? 0 : runs.back().end) + length, std::move(attributes) });
}

void AttributedText::append(std::string_view text, const Attributes& attributes)
{
    append(std::u16string_view(utf16FromUTF8(text)), attributes);
}

void AttributedText::append(std::u16string_view text, const Attributes& attributes)
{
    text_.append(text);
    appendRun(runs_, text.size(), attributes);
}

void AttributedText::append(std::u16string_view text, std::shared_ptr<const Attributes> attributes)
{
    text_.append(text);
    appendRun(runs_, text.size(), std::move(attributes));
}

void AttributedText::append(const AttributedText& other)
{
    if (&other == this) {
        const AttributedText copy = other;
        append(copy);
        return;
    }
    text_ += other.text_;
    std::size_t start = 0;
    for (const Run& run : other.runs_) {
        appendRun(runs_, run.end - start, run.attributes);
        start = run.end;
    }
}

void AttributedText::setAttributes(const Attributes& attributes, Range range)
{
    std::size_t start = std::min(range.location, length());
    std::size_t end = start + std::min(range.length, length() - start);
    if (start >= end)
        return;
    std::vector<Run> runs;
    std::size_t position = 0;
    bool inserted = false;
    auto shared = std::make_shared<const Attributes>(attributes);
    for (const Run& run : runs_) {
        if (position < start)
            appendRun(runs, std::min(run.end, start) - position, run.attributes);
        if (!inserted && run.end > start) {
            appendRun(runs, end - start, shared);
            inserted = true;
        }
        if (run.end > end)
            appendRun(runs, run.end - std::max(position, end), run.attributes);
        position = run.end;
    }
    runs_ = std::move(runs);
}

std::string AttributedText::utf8() const
{
    return utf8FromUTF16(text_);
}

char16_t AttributedText::characterAt(std::size_t index) const
{
    return index < text_.size() ? text_[index] : 0;
}

void AttributedText::enumerateAttributes(Range range, const std::function<void(const Attributes&, Range)>& body) const
{
    std::size_t start = std::min(range.location, length());
    std::size_t end = start + std::min(range.length, length() - start);
    // The first run that ends after `start`.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), start, [](std::size_t offset, const Run& candidate) { return offset < candidate.end; });
    for (std::size_t position = run == runs_.begin() ? 0 : std::prev(run)->end; run != runs_.end() && position < end; position = (run++)->end) {
        std::size_t from = std::max(position, start);
        std::size_t to = std::min(run->end, end);
        if (from < to)
            body(*run->attributes, Range { from, to - from });
    }
}

AttributedText AttributedText::attributedSubstring(Range range) const
{
    AttributedText result;
    std::size_t start = std::min(range.location, length());
    std::size_t end = start + std::min(range.length, length() - start);
    // The runs share their attributes with the substring's.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), start, [](std::size_t offset, const Run& candidate) { return offset < candidate.end; });
    for (std::size_t position = run == runs_.begin() ? 0 : std::prev(run)->end; run != runs_.end() && position < end; position = (run++)->end) {
        std::size_t from = std::max(position, start);
        std::size_t to = std::min(run->end, end);
        if (from < to)
            result.append(std::u16string_view(text_).substr(from, to - from), run->attributes);
    }
    return result;
}

}
