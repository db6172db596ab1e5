/*
 * Gathers text for six portal areas, texts stored under a key, and dropzone records. Area names
 * arrive as text and are resolved to an Area, from which portalFor picks the portal to write to.
 * Merging adds to another instance and leaves the source as it was, while process rewrites the
 * stored text in place.
 */
#include "TNZelvoIL/TNTemplateFeedback.h"

#include <TNZelvoExtensions/CollectionHelpers.h>

#include <array>

namespace TNZelvoIL {

namespace {

// Indexed by the numeric value of Area, so the order must follow its enumerators.
constexpr std::string_view areaNames[] { "pageStart", "pageEnd", "headStart", "headEnd", "bodyStart", "bodyEnd" };

}

// The six portals live in one block that each of them keeps alive: every context makes a feedback, and six
// blocks of their own were most of what making one cost.
TNTemplatePortals::TNTemplatePortals()
{
    auto block = std::make_shared<std::array<Portal, 6>>();
    std::shared_ptr<Portal>* members[] { &pageStart, &pageEnd, &headStart, &headEnd, &bodyStart, &bodyEnd };
    // The aliasing constructor shares ownership of the whole block but points at one element, so
    // holding a single portal keeps all six alive.
    for (std::size_t index = 0; index < 6; ++index)
        *members[index] = std::shared_ptr<Portal>(block, &(*block)[index]);
}

// The match is exact, including case; another name gives no area.
std::optional<TNTemplatePortals::Area> TNTemplatePortals::area(std::string_view rawValue)
{
    for (Area candidate : allAreas) {
        if (areaNames[static_cast<std::size_t>(candidate)] == rawValue)
            return candidate;
    }
    return std::nullopt;
}

std::string_view TNTemplatePortals::rawValue(Area area)
{
    return areaNames[static_cast<std::size_t>(area)];
}

void TNTemplatePortals::Portal::mergeInto(Portal& other) const
{
    if (!content.empty())
        other.append(content);
    for (const auto& [key, text] : includeOnceContent)
        other.setIncludeOnce(key, text);
}

// Line breaks go between keyed texts only, not after the plain content: content "A" with keyed "B"
// and "C" gives "AB", a line break and "C".
std::string TNTemplatePortals::Portal::allContent(bool insertNewLines) const
{
    std::string result = content;
    bool first = true;
    for (const auto& [key, text] : includeOnceContent) {
        if (!first && insertNewLines)
            result += '\n';
        result += text;
        first = false;
    }
    return result;
}

// Each piece is transformed alone, so the transform cannot rely on text from a neighbouring piece.
// Keys stay unchanged.
void TNTemplatePortals::Portal::process(const Transform& transform)
{
    content = transform(content);
    for (auto& [key, text] : includeOnceContent)
        text = transform(text);
}

const std::shared_ptr<TNTemplatePortals::Portal>& TNTemplatePortals::portalFor(Area area) const
{
    switch (area) {
    case Area::pageStart: return pageStart;
    case Area::pageEnd: return pageEnd;
    case Area::headStart: return headStart;
    case Area::headEnd: return headEnd;
    case Area::bodyStart: return bodyStart;
    case Area::bodyEnd: break;
    }
    // Placed after the switch so that every path returns a portal; an enumerator without a case
    // would get this one too.
    return bodyEnd;
}

void TNTemplatePortals::mergeInto(TNTemplatePortals& other) const
{
    for (Area area : allAreas)
        portalFor(area)->mergeInto(*other.portalFor(area));
}

void TNTemplatePortals::process(const Portal::Transform& transform)
{
    for (Area area : allAreas)
        portalFor(area)->process(transform);
}

void TNTemplateDropzones::mergeInto(TNTemplateDropzones& other) const
{
    TNZelvoExtensions::mergeInto(dropzones, other.dropzones);
}

// Content for an unknown area is dropped without a report.
void TNTemplateFeedback::appendPortalContent(std::string_view area, std::string_view content)
{
    if (auto resolved = TNTemplatePortals::area(area))
        portals->portalFor(*resolved)->append(content);
}

void TNTemplateFeedback::setIncludeOncePortalContent(const std::string& key, std::string_view area, std::string content)
{
    if (auto resolved = TNTemplatePortals::area(area))
        portals->portalFor(*resolved)->setIncludeOnce(key, std::move(content));
}

// Adding an id again replaces its earlier record.
void TNTemplateFeedback::addDropzone(const std::string& id, std::string title, bool horizontal, std::optional<std::string> baseIdentifier,
    std::optional<std::vector<std::int64_t>> loopIndexPath)
{
    dropzones->dropzones.insert_or_assign(id,
        TNZelvoExtensions::DropzoneMeta { std::move(title), horizontal, false, std::move(baseIdentifier), std::move(loopIndexPath) });
}

}
