#pragma once

#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/TNSegmentValue.h"
#include "TNZelvoIL/TNTemplate.h"

#include "template/RenderLimits.h"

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
    TNSegmentValue argValue(const std::string& name, std::optional<std::int64_t> index,
        const std::optional<std::vector<Segment::ArgAttribute>>& attrs, bool inverse, Context& context);
    void renderArg(const std::string& name, std::optional<std::int64_t> index, const std::optional<std::vector<Segment::ArgAttribute>>& attrs,
        bool inverse, Context& context, std::string& out);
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
};

}
