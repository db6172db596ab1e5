#pragma once

#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/TNSegmentValue.h"
#include "TNZelvoIL/TNTemplate.h"

#include "template/RenderLimits.h"

#include <Platform/FunctionRef.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TNZelvoIL {

/// The state of one render: the feedback it fills, how deep it is in includes, which limits it has
/// reported, and the inline templates that replaced an include while it was being rendered. It lives on
/// the render's stack; nothing of it is shared.
///
/// Segments render straight into the caller's buffer; only operands (conditions, calculations, formats,
/// reference names) are evaluated into segment values.
class Evaluator {
public:
    using Includes = TNTemplate::Includes;

    explicit Evaluator(TNTemplateFeedback& feedback)
        : feedback_(feedback)
    {
    }
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    void renderBlock(std::span<const Segment> block, Context& context, Includes* includes, std::string& out, int depth);
    void render(const Segment& segment, Context& context, Includes* includes, std::string& out, int depth);
    TNSegmentValue evaluate(const Segment& segment, Context& context, Includes* includes, int depth);

    RenderLimits::LimitReporter& limits() { return limits_; }

private:
    /// The variables of a collection loop in progress ("name", "name::index", "name::isFirst",
    /// "name::isLast"). Reads take them from here; the context receives them only when something other
    /// than this evaluator may read it during the pass (materializeLoops), and with their final values
    /// when the loop ends, so what the context holds after a render is unchanged.
    struct LoopScope {
        Context* context = nullptr;
        std::string name;
        std::string indexKey;
        std::string isFirstKey;
        std::string isLastKey;
        const ContextValue::Array* items = nullptr;
        std::int64_t index = 0;
        std::int64_t count = 0;
        /// The pass whose variables the context holds, or -1.
        std::int64_t materialized = -1;
        /// A later loop wrote the same keys into the context, which then holds the newest values.
        bool shadowed = false;

        /// The index as a stored value, so reads borrow it, made for the pass it names (`indexOf`) when
        /// first read in it; the truth variables borrow one of two shared values.
        mutable ContextValue indexValue = ContextValue::integer(0);
        mutable std::int64_t indexOf = -1;

        static const ContextValue& truthValue(bool truth) { return truth ? truths[1] : truths[0]; }
        static const ContextValue truths[2];

        enum class Variable { item, index, isFirst, isLast };

        /// Which variable `key` names, if any. Every key is the loop's name and a suffix; the three
        /// suffixes differ in length, so one comparison tells them apart.
        std::optional<Variable> variableNamed(std::string_view key) const
        {
            if (key.size() < name.size() || key.substr(0, name.size()) != name)
                return std::nullopt;
            std::string_view suffix = key.substr(name.size());
            if (suffix.empty())
                return Variable::item;
            if (suffix == "::index")
                return Variable::index;
            if (suffix == "::isFirst")
                return Variable::isFirst;
            if (suffix == "::isLast")
                return Variable::isLast;
            return std::nullopt;
        }
        /// The variable's value in the current pass.
        const ContextValue* value(Variable variable) const
        {
            switch (variable) {
            case Variable::item: return &(*items)[static_cast<std::size_t>(index)];
            case Variable::index:
                if (indexOf != index) {
                    indexValue = ContextValue::integer(index);
                    indexOf = index;
                }
                return &indexValue;
            case Variable::isFirst: return &truthValue(index == 0);
            case Variable::isLast: return &truthValue(index == count - 1);
            }
            return nullptr;
        }
        /// Which variable `key` names, or null.
        const ContextValue* variable(std::string_view key) const
        {
            auto named = variableNamed(key);
            return named ? value(*named) : nullptr;
        }
        bool hasKey(std::string_view key) const { return key == name || key == indexKey || key == isFirstKey || key == isLastKey; }
        bool sharesKeyWith(const LoopScope& other) const
        {
            return hasKey(other.name) || hasKey(other.indexKey) || hasKey(other.isFirstKey) || hasKey(other.isLastKey);
        }
        /// Moves to the pass `pass`.
        void enter(std::int64_t pass)
        {
            index = pass;
            shadowed = false;
        }
    };

    /// How a reference that a segment names resolves against the live loop scopes: which scope and
    /// variable answers it (or that the context does), with its path after the first component split
    /// off. Made on the first read and kept while the scopes stay as they are, so the passes of a loop
    /// read their variables without parsing the reference again.
    struct LoopReference {
        const std::string* key = nullptr;
        std::uint64_t scopesVersion = 0;
        /// False: the context answers.
        bool answered = false;
        std::size_t level = 0;
        LoopScope::Variable variable = LoopScope::Variable::item;
        /// The first component of the path after the variable ("" when none), whether it is the
        /// last one and reads "image", and what follows it; both lie in the key.
        std::string_view next;
        bool nextIsLast = false;
        bool nextIsImage = false;
        std::string_view rest;
    };
    /// Whether the key lives as long as the render (a name stored in a segment) or is made for one read.
    enum class KeyLife { segment, transient };

    /// Resolves a path through the innermost loop scope that names its first component, as
    /// Context::visitValueForPath does, to the value or null; `answered` is false when no live scope
    /// answers (the context must be asked).
    const ContextValue* loopValue(std::string_view path, bool& answered) const;
    /// loopValue for a key stored in a segment, resolved once per state of the scopes.
    const ContextValue* resolvedLoopValue(const std::string& key, bool& answered);
    /// Fills `reference` for `key` from the live scopes (resolvedLoopValue's first read of a key).
    void resolveLoopReference(LoopReference& reference, const std::string& key) const;
    /// Any change to which scopes are live or shadowed.
    void scopesChanged() { ++scopesVersion_; }
    /// Context::valueForPath that sees the loop scopes.
    std::optional<Platform::AnyValue> loopAwareValueForPath(std::string_view path, Context& context) const;
    /// Writes the current variables of every live scope into their context, outermost first.
    void materializeLoops();
    /// `item`, moved into the context, stands for the scope's current item when its collection is no
    /// longer readable.
    void writeLoopVariables(LoopScope& scope, std::optional<ContextValue>* item = nullptr);
    /// Pushes the loop's scope and renders its passes over `items`; answers the scope's level, or nothing
    /// when no pass ran (and then nothing is pushed). `lastItem`, when given, receives a copy of the final
    /// pass's item.
    std::optional<std::size_t> runPasses(const Segment::Each& each, const ContextValue::Array& items, Context& context, Includes* includes,
        std::string& out, int depth, std::optional<ContextValue>* lastItem);
    /// Writes the ended loop's final variables (see renderEach) and pops its scope; `lastItem` as for
    /// writeLoopVariables.
    void endLoop(std::size_t level, std::optional<ContextValue>* lastItem);

    /// Calls `read` with the stored value a reference names, in place, or with null.
    template <typename Read>
    void visitArg(const std::string& key, KeyLife life, bool indexed, Context& context, Read&& read);
    /// A reference's value when nothing is stored under its path: the keyed read with its conversions.
    std::optional<TNSegmentValue> unstoredArgValue(const std::string& key, const std::string& name, bool indexed, Context& context);
    TNSegmentValue argValue(const std::string& name, KeyLife life, std::optional<std::int64_t> index,
        const std::optional<std::vector<Segment::ArgAttribute>>& attrs, bool inverse, Context& context);
    void renderArg(const std::string& name, std::optional<std::int64_t> index, const std::optional<std::vector<Segment::ArgAttribute>>& attrs,
        bool inverse, Context& context, std::string& out);
    /// The truth of a plain reference (no index, not inverted), read in place.
    bool argTruth(const std::string& name, const std::optional<std::vector<Segment::ArgAttribute>>& attrs, Context& context);
    TNSegmentValue operand(const std::vector<Segment>& segments, Context& context, int depth);
    bool modeMatches(const Segment::Mode& mode, Context& context);
    const std::vector<Segment>* selectedBranch(const Segment::Condition& condition, Context& context, int depth);
    void renderEach(const Segment::Each& each, Context& context, Includes* includes, std::string& out, int depth);
    void renderRepeats(const Segment::Repeats& repeats, Context& context, Includes* includes, std::string& out, int depth);
    void renderResourceSegment(const Segment::Resource& resource, Context& context, std::string& out);
    void renderInclude(const Segment::Include& include, Context& context, Includes* includes, std::string& out, int depth);
    void registerTemplate(const Segment::Template& inlineTemplate, Includes* includes);
    void renderPortal(const Segment::Portal& portal, Context& context, Includes* includes, int depth);

    TNTemplateFeedback& feedback_;
    RenderLimits::LimitReporter limits_;
    /// Names of the includes being rendered, innermost last.
    std::vector<std::string> activeIncludes_;
    /// Templates that an inline template replaced while they were being rendered: kept alive (their
    /// segments stay where they are) until the render ends.
    std::vector<TNTemplate> retired_;
    /// Collection loops in progress on the rendered context, outermost first; an include starts empty.
    std::vector<LoopScope> scopes_;
    std::uint64_t scopesVersion_ = 1;
    /// Resolved references by the address of their key, one per slot (a later key takes the slot).
    std::array<LoopReference, 16> loopReferences_ {};
};

}
