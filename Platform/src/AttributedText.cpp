/*
 * Keeps UTF-16 text together with runs of attributes, and converts text between UTF-8 and UTF-16.
 * A run stores only its end offset and an index into a table of shared attribute sets; it starts
 * where the run before it ends. Run ends strictly increase, the last one equals the text length,
 * and neighbouring runs with equal attributes are merged. The building methods keep these rules by
 * adding runs in text order, and the reading methods rely on them to find a position by binary
 * search.
 */
#include "Platform/AttributedText.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {

// Ill-formed input does not fail: each bad sequence becomes U+FFFD. The size bound holds because a
// three-byte character gives one code unit, a four-byte one gives two, and a bad sequence takes at
// least one byte for its single unit.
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
        // Tried again after every decoded character, so the fast path resumes as soon as the next
        // 16 bytes are all ASCII. The length test keeps the load from reading past the end.
        if (length - i >= block) {
#if defined(__SSE2__)
            // Every x86-64 processor has these: the compiler does not widen the plain loop below by itself.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // The mask collects the top bit of each byte; zero means that all 16 are below 0x80.
            if (_mm_movemask_epi8(chunk) == 0) {
                const __m128i zero = _mm_setzero_si128();
                // Interleaving with zero bytes widens each byte to a little-endian code unit, so
                // 0x41 becomes 0x0041. The low half fills the first eight units and the high half
                // the next eight.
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
            // Bits gathered with OR stay set, so a single byte of 0x80 or more anywhere in the
            // block sends it to the decoder.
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
        // Moves `i` past the whole sequence, and sets `c` negative when the bytes are ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        // Code points above U+FFFF need a surrogate pair: U+1F600 is written as D83D DE00.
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
    // A lower bound that is exact for ASCII; other text needs more bytes and lets the string grow.
    out.reserve(text.size());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        // U16_NEXT has already joined proper pairs, so only an unpaired surrogate is caught here.
        // Encoding it as it stands would produce invalid UTF-8.
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        char buffer[4];
        int32_t written = 0;
        U8_APPEND_UNSAFE(buffer, written, c);
        out.append(buffer, static_cast<std::size_t>(written));
    }
    return out;
}

// Gives null for a missing key. The pointer refers to the entry inside `values`, so it lasts no
// longer than that entry.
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
    // Empty text gets no run, so its attributes are not kept.
    appendRun(text_.size(), attributes);
}

// Run lengths are fitted to the text: what goes beyond its end is cut off, and text left over gets
// no attributes. With 5 code units and runs of 3 and 4, the runs end at 3 and 5; with a single run
// of 2, the last 3 units are plain.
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
        result.appendRun(taken, std::move(run.attributes));
        position += taken;
    }
    if (position < length)
        result.appendRun(length - position, nullptr);
    return result;
}

namespace {

// One shared empty set, so that plain runs can be matched by pointer without comparing their
// fields.
const std::shared_ptr<const AttributedText::Attributes>& noAttributes()
{
    static const auto none = std::make_shared<const AttributedText::Attributes>();
    return none;
}

void mix(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void mix(std::size_t& seed, double value)
{
    // 0.0 and -0.0 compare equal, so they must hash equal.
    mix(seed, std::hash<double> {}(value == 0 ? 0.0 : value));
}

// Equal attributes hash equal; links and attachments are left out (rare, and compared in full anyway).
std::size_t hashOf(const AttributedText::Attributes& attributes)
{
    std::size_t seed = 0;
    if (const auto& font = attributes.font) {
        mix(seed, std::hash<std::string> {}(font->name));
        mix(seed, font->pointSize);
        mix(seed, std::size_t { font->symbolicTraits });
    }
    if (const auto& color = attributes.foregroundColor) {
        mix(seed, static_cast<std::size_t>(color->space));
        for (double component : color->components)
            mix(seed, component);
    }
    // An absent style mixes in a filler, so that it hashes differently from a style whose number
    // is 0.
    mix(seed, attributes.underlineStyle ? static_cast<std::size_t>(*attributes.underlineStyle) : 0x5a5a);
    mix(seed, attributes.strikethroughStyle ? static_cast<std::size_t>(*attributes.strikethroughStyle) : 0x5a5a);
    mix(seed, attributes.alignment ? static_cast<std::size_t>(*attributes.alignment) : 0x5a5a);
    // Only the presence of a link or an attachment counts: 1 for a link, 2 for an attachment, 3
    // for both. Sets that differ just in their targets collide and are told apart by the full
    // comparison.
    mix(seed, std::size_t { attributes.link.has_value() } | std::size_t { attributes.attachment.has_value() } << 1);
    return seed;
}

}

// Each run is a length and an index into `sets`. Say sets 0 and 2 are equal, set 1 differs and
// none is empty: slotOf is 0, 1, 0, 2. Over 8 code units, runs (2, 0), (3, 2), (1, 1) give one run
// ending at 5 with entry 0, one ending at 6 with entry 1, and a plain one ending at 8 with entry
// 2.
AttributedText AttributedText::withRuns(std::u16string text, const std::vector<SharedAttributes>& sets,
    const std::vector<std::pair<std::size_t, std::size_t>>& runs)
{
    AttributedText result;
    result.text_ = std::move(text);
    const std::size_t length = result.text_.size();
    result.runs_.reserve(runs.size() + 1);
    // Where each given set (and, last, "none") goes in the text's table. Equal sets at other indexes share one
    // entry, so that neighbouring runs merge by comparing entries: attributes are compared by value once per
    // set (by hash first), never per run.
    std::vector<std::size_t> slotOf(sets.size() + 1);
    std::unordered_multimap<std::size_t, std::size_t> entriesByHash;
    for (std::size_t index = 0; index <= sets.size(); ++index) {
        // A null set and the extra last index both stand for no attributes.
        const SharedAttributes& set = index < sets.size() && sets[index] ? sets[index] : noAttributes();
        std::size_t hash = hashOf(*set);
        std::size_t slot = result.sets_.size();
        auto [first, last] = entriesByHash.equal_range(hash);
        for (auto candidate = first; candidate != last; ++candidate) {
            const SharedAttributes& entry = result.sets_[candidate->second];
            if (entry == set || *entry == *set) {
                slot = candidate->second;
                break;
            }
        }
        if (slot == result.sets_.size()) {
            result.sets_.push_back(set);
            entriesByHash.emplace(hash, slot);
        }
        slotOf[index] = slot;
    }
    // Runs are ended by position; a run whose entry equals the last one's extends it. Written through a plain
    // pointer with the last entry kept at hand: archives hold many thousands of runs, and growing the vector
    // run by run makes each step wait on the previous one's stores.
    const std::size_t* slots = slotOf.data();
    const std::size_t none = sets.size();
    // Each given run writes at most one entry, so this size is enough for the plain pointer; the
    // unused tail is cut off after the loop.
    result.runs_.resize(runs.size());
    Run* const first = result.runs_.data();
    Run* out = first;
    // No slot has this value, so the first run always writes an entry and `out[-1]` is not touched
    // before one exists.
    std::size_t lastSlot = std::numeric_limits<std::size_t>::max();
    std::size_t position = 0;
    for (const auto& [runLength, index] : runs) {
        if (position >= length)
            break;
        std::size_t taken = std::min(runLength, length - position);
        // A run of length zero would end where the one before it ends, breaking the strictly
        // increasing order that the binary searches need.
        if (taken == 0)
            continue;
        position += taken;
        // An index past the end of `sets` falls back to no attributes.
        std::size_t slot = slots[std::min(index, none)];
        if (slot == lastSlot) {
            out[-1].end = position;
        } else {
            *out++ = Run { position, slot };
            lastSlot = slot;
        }
    }
    result.runs_.resize(static_cast<std::size_t>(out - first));
    // Must follow the resize, since it looks at the last run and extends it when that one is plain
    // too.
    if (position < length)
        result.appendRunOfSet(length - position, slotOf[none]);
    return result;
}

// Expects a length above zero, an index already in the table, and a table without equal entries,
// because runs are merged by index alone.
void AttributedText::appendRunOfSet(std::size_t length, std::size_t set)
{
    // Equal attributes have one entry here (see withRuns).
    if (!runs_.empty() && runs_.back().set == set) {
        runs_.back().end += length;
        return;
    }
    runs_.push_back({ (runs_.empty() ? 0 : runs_.back().end) + length, set });
}

void AttributedText::appendRun(std::size_t length, const Attributes& attributes)
{
    if (length == 0)
        return;
    // Only the last run is compared. Otherwise a new entry is added even if an equal one stands
    // earlier, so indexes that differ do not prove that attributes differ.
    if (!runs_.empty() && attributesOf(runs_.back()) == attributes) {
        runs_.back().end += length;
        return;
    }
    sets_.push_back(std::make_shared<const Attributes>(attributes));
    runs_.push_back({ (runs_.empty() ? 0 : runs_.back().end) + length, sets_.size() - 1 });
}

void AttributedText::appendRun(std::size_t length, SharedAttributes attributes)
{
    if (length == 0)
        return;
    if (!attributes)
        attributes = noAttributes();
    if (!runs_.empty()) {
        const SharedAttributes& last = sets_[runs_.back().set];
        // Comparing the pointers first spares the comparison by value when both runs share one
        // set.
        if (last == attributes || *last == *attributes) {
            runs_.back().end += length;
            return;
        }
    }
    // Runs that alternate between a few shared sets (a substring, an appended text) reuse their entries.
    std::size_t set = sets_.size();
    // Looks at no more than the four newest entries, and by pointer only, so the cost per run
    // stays constant. A miss merely adds another entry for the same set.
    for (std::size_t back = 0; back < std::min<std::size_t>(sets_.size(), 4); ++back) {
        if (sets_[sets_.size() - 1 - back] == attributes) {
            set = sets_.size() - 1 - back;
            break;
        }
    }
    if (set == sets_.size())
        sets_.push_back(std::move(attributes));
    runs_.push_back({ (runs_.empty() ? 0 : runs_.back().end) + length, set });
}

void AttributedText::append(std::string_view text, const Attributes& attributes)
{
    // The converted string is a temporary that lives until this call returns, so the view stays
    // valid throughout.
    append(std::u16string_view(utf16FromUTF8(text)), attributes);
}

void AttributedText::append(std::u16string_view text, const Attributes& attributes)
{
    // Text and runs must grow by the same number of code units, or the last run would no longer
    // end at the end of the text.
    text_.append(text);
    appendRun(text.size(), attributes);
}

void AttributedText::append(std::u16string_view text, std::shared_ptr<const Attributes> attributes)
{
    text_.append(text);
    appendRun(text.size(), std::move(attributes));
}

void AttributedText::append(const AttributedText& other)
{
    // Appending to itself would grow `runs_` and `sets_` while the loop below is reading them,
    // which can invalidate its iterators and references. The copy gives it a fixed source.
    if (&other == this) {
        const AttributedText copy = other;
        append(copy);
        return;
    }
    text_ += other.text_;
    std::size_t start = 0;
    for (const Run& run : other.runs_) {
        // The first appended run merges with the last one here when their attributes are equal,
        // and the sets are shared rather than copied.
        appendRun(run.end - start, other.sets_[run.set]);
        start = run.end;
    }
}

// Replaces whatever attributes the range had; nothing of the old ones is kept inside it. The range
// is cut to the text, and an empty one changes nothing.
void AttributedText::setAttributes(const Attributes& attributes, Range range)
{
    std::size_t start = std::min(range.location, length());
    // Limits the length to what remains after `start`, so a very large length cannot overflow the
    // sum. With 10 code units, location 8 and length 100 give 8 to 10.
    std::size_t end = start + std::min(range.length, length() - start);
    if (start >= end)
        return;
    // Rebuilt whole, so that sets no run names any more leave the table.
    AttributedText rebuilt;
    std::size_t position = 0;
    bool inserted = false;
    auto shared = std::make_shared<const Attributes>(attributes);
    for (const Run& run : runs_) {
        // Each old run gives its part before the range, then the new run goes in once, then its
        // part after the range. A single run ending at 10 with the range 3 to 6 adds lengths 3, 3
        // and 4, giving ends 3, 6 and 10. Equal neighbours merge as they are added.
        if (position < start)
            rebuilt.appendRun(std::min(run.end, start) - position, sets_[run.set]);
        if (!inserted && run.end > start) {
            rebuilt.appendRun(end - start, shared);
            inserted = true;
        }
        if (run.end > end)
            rebuilt.appendRun(run.end - std::max(position, end), sets_[run.set]);
        position = run.end;
    }
    runs_ = std::move(rebuilt.runs_);
    sets_ = std::move(rebuilt.sets_);
}

bool AttributedText::operator==(const AttributedText& other) const
{
    // Comparing run counts and ends is enough because equal neighbours are merged, so the same
    // attributes over the same text give the same boundaries. Table indexes may differ, so the
    // sets themselves are compared.
    if (text_ != other.text_ || runs_.size() != other.runs_.size())
        return false;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const Run& a = runs_[i];
        const Run& b = other.runs_[i];
        if (a.end != b.end)
            return false;
        const SharedAttributes& x = sets_[a.set];
        const SharedAttributes& y = other.sets_[b.set];
        if (x != y && !(*x == *y))
            return false;
    }
    return true;
}

std::string AttributedText::utf8() const
{
    return utf8FromUTF16(text_);
}

char16_t AttributedText::characterAt(std::size_t index) const
{
    // Gives one UTF-16 code unit, which may be half of a surrogate pair, and 0 past the end.
    return index < text_.size() ? text_[index] : 0;
}

// Calls `body` once for each run that overlaps the range, in text order and cut to the range. It
// must not change this text, because the loop holds an iterator into `runs_`.
void AttributedText::enumerateAttributes(Range range, const std::function<void(const Attributes&, Range)>& body) const
{
    std::size_t start = std::min(range.location, length());
    std::size_t end = start + std::min(range.length, length() - start);
    // The first run that ends after `start`.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), start, [](std::size_t offset, const Run& candidate) { return offset < candidate.end; });
    // A run's start is the end of the run before it, carried along in `position`. With run ends 3,
    // 6 and 10 and the range 4 to 8, the search finds the run ending at 6 with position 3; body
    // gets location 4, length 2, then location 6, length 2.
    for (std::size_t position = run == runs_.begin() ? 0 : std::prev(run)->end; run != runs_.end() && position < end; position = (run++)->end) {
        std::size_t from = std::max(position, start);
        std::size_t to = std::min(run->end, end);
        // Leaves out the empty piece that an empty range inside a run would give.
        if (from < to)
            body(attributesOf(*run), Range { from, to - from });
    }
}

AttributedText AttributedText::attributedSubstring(Range range) const
{
    // Built by appending to an empty text, so the run ends count from the start of the substring.
    AttributedText result;
    std::size_t start = std::min(range.location, length());
    std::size_t end = start + std::min(range.length, length() - start);
    // The runs share their attributes with the substring's.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), start, [](std::size_t offset, const Run& candidate) { return offset < candidate.end; });
    for (std::size_t position = run == runs_.begin() ? 0 : std::prev(run)->end; run != runs_.end() && position < end; position = (run++)->end) {
        std::size_t from = std::max(position, start);
        std::size_t to = std::min(run->end, end);
        if (from < to)
            result.append(std::u16string_view(text_).substr(from, to - from), sets_[run->set]);
    }
    return result;
}

}
