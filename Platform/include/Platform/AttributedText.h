#pragma once

#include "Platform/AnyValue.h"
#include "Platform/ArchivedValues.h"
#include "Platform/URL.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

/// Text with attribute runs, as the platform's editing controls and pasteboards deliver styled text. Offsets
/// and lengths count UTF-16 code units, so that ranges agree with those of the platform's attributed strings
/// (a character outside the Basic Multilingual Plane takes two). A value type; runs hold their attributes
/// immutable and shared, so many runs with one set of attributes (a decoded archive's) cost one copy.
class AttributedText {
public:
    struct Range {
        std::size_t location = 0;
        std::size_t length = 0;

        std::size_t end() const { return location + length; }
        bool operator==(const Range&) const = default;
    };

    /// Symbolic trait bits of a font.
    static constexpr std::uint32_t italicTrait = 1;
    static constexpr std::uint32_t boldTrait = 2;

    /// The font of a run: its name (a family or a full face name, as the source gave it), point size and
    /// symbolic traits.
    struct Font {
        std::string name;
        double pointSize = 12;
        std::uint32_t symbolicTraits = 0;

        bool operator==(const Font&) const = default;
    };

    /// A value of a link object's named member.
    using Value = std::variant<std::string, bool, std::int64_t, double>;

    /// An object that answers named values (a link object of an application): a key it does not answer is
    /// simply missing.
    struct LinkObject {
        std::map<std::string, Value, std::less<>> values;

        const Value* value(std::string_view key) const;
        bool operator==(const LinkObject&) const = default;
    };

    /// The link attribute: a URL, a string, or a link object.
    using Link = std::variant<URL, std::string, LinkObject>;

    /// A paragraph's alignment, with the raw values archives store.
    enum class Alignment : std::int64_t { left = 0, right = 1, center = 2, justified = 3, natural = 4 };

    /// The attributes of a run. Runs are maximal: neighbouring runs always differ in some attribute. Other
    /// attributes of the sources (kerning, ligatures, baseline offsets, tab stops and the like) are dropped.
    struct Attributes {
        std::optional<Font> font;
        /// The underline style: 0 none, 1 single, 9 double; other values are patterned styles.
        std::optional<std::int64_t> underlineStyle;
        std::optional<Link> link;
        /// The text colour, as the source stored it.
        std::optional<ArchivedColor> foregroundColor;
        /// The strike-through style, numbered as the underline style.
        std::optional<std::int64_t> strikethroughStyle;
        /// The alignment of the paragraph the run lies in.
        std::optional<Alignment> alignment;
        /// An attached object (a file wrapper, an image) as decoded from an archive.
        std::optional<AnyValue> attachment;

        bool operator==(const Attributes&) const = default;
    };

    AttributedText() = default;
    /// UTF-8 text (invalid sequences read as U+FFFD) with one set of attributes.
    explicit AttributedText(std::string_view text, const Attributes& attributes = {});
    AttributedText(std::u16string text, const Attributes& attributes);

    /// A run given whole to `withRuns`: its length in code units and its attributes (null: none).
    struct RunSpec {
        std::size_t length = 0;
        std::shared_ptr<const Attributes> attributes;
    };
    /// A text and all its runs at once, as a decoder that holds them builds it: the text is taken whole
    /// instead of grown run by run. Runs past the text's end are cut there, text after the last run has no
    /// attributes, and neighbouring runs with equal attributes merge.
    static AttributedText withRuns(std::u16string text, std::vector<RunSpec> runs);
    /// The same from a table of attribute sets and runs given as (length in code units, index into `sets`):
    /// a decoder's form, where many runs name few sets. An index past the table or to a null entry means no
    /// attributes.
    static AttributedText withRuns(std::u16string text, const std::vector<std::shared_ptr<const Attributes>>& sets,
        const std::vector<std::pair<std::size_t, std::size_t>>& runs);

    /// Appends UTF-8 text with its attributes, merging with the last run when they are equal.
    void append(std::string_view text, const Attributes& attributes = {});
    void append(std::u16string_view text, const Attributes& attributes);
    /// Appends text whose run shares `attributes` (null: no attributes) instead of copying them.
    void append(std::u16string_view text, std::shared_ptr<const Attributes> attributes);
    void append(const AttributedText& other);
    /// Applies `attributes` to the code units of `range` (clamped to the text), replacing theirs.
    void setAttributes(const Attributes& attributes, Range range);

    /// The number of UTF-16 code units.
    std::size_t length() const { return text_.size(); }
    const std::u16string& string() const { return text_; }
    /// The UTF-8 text; unpaired surrogates read as U+FFFD.
    std::string utf8() const;
    /// The code unit at `index`; 0 outside the text.
    char16_t characterAt(std::size_t index) const;

    /// Calls `body(attributes, range)` for each run overlapping `range` (clamped to the text), in order, with
    /// the run's range cut to `range`. Finding the first run takes logarithmic time.
    void enumerateAttributes(Range range, const std::function<void(const Attributes&, Range)>& body) const;
    /// The text and runs of `range` (clamped to the text).
    AttributedText attributedSubstring(Range range) const;

    /// Equal texts with runs of equal ranges and equal attributes.
    bool operator==(const AttributedText& other) const;

private:
    using SharedAttributes = std::shared_ptr<const Attributes>;

    // A run names its attributes by index into the text's table of sets: a text of very many runs over few
    // sets (a decoded archive's) holds one shared pointer per set, not per run.
    struct Run {
        /// The offset just past the run: runs are found by binary search on it.
        std::size_t end;
        /// Index into `sets_`.
        std::size_t set;
    };

    const Attributes& attributesOf(const Run& run) const { return *sets_[run.set]; }
    void appendRun(std::size_t length, const Attributes& attributes);
    void appendRun(std::size_t length, SharedAttributes attributes);
    void appendRunOfSet(std::size_t length, std::size_t set);

    std::u16string text_;
    std::vector<Run> runs_;
    /// Never null entries; a set may be named by no run after setAttributes.
    std::vector<SharedAttributes> sets_;
};

/// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string utf16FromUTF8(std::string_view text);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf8FromUTF16(std::u16string_view text);

}
