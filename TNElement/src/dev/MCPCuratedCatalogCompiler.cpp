/*
 * Turns the properties of a component into a catalogue of those that carry an ai.name, each listed
 * under that alias with the domain of values its control allows. compile first picks the
 * acceptable candidates, then maps their ids to aliases, and only then builds the entries, because
 * a visibility expression may mention a property that comes later. Problems are gathered as issues
 * and do not stop the run; a rejected property is left out while the others go on.
 */
#include "TNElement/MCPCuratedCatalogCompiler.h"

#include "TNElement/DevProperties.h"
#include "TNElement/Enable.h"

#include <TNZelvoExtensions/ResourceAcceptRule.h>
#include <TNZelvoIL/TNExpression.h>

#include <algorithm>
#include <map>
#include <set>

namespace TNElement {

namespace {

// Items without a value are skipped. When nothing remains the result is nullopt rather than an
// empty list, which lets mergedValues fall back on the list given under ai.
template <typename Items>
std::optional<std::vector<std::string>> itemValues(const Items& items)
{
    std::vector<std::string> values;
    if (items) {
        for (const auto& item : *items) {
            if (item.value)
                values.push_back(item.value->stringValue());
        }
    }
    if (values.empty())
        return std::nullopt;
    return values;
}

std::optional<std::int64_t> bound(const std::optional<TNZelvoIL::TNElementValue>& value)
{
    if (!value)
        return std::nullopt;
    return value->intValue();
}

using Domain = MCPCuratedCatalogCompiler::InferredDomain;

Domain named(std::string name) { return Domain { std::move(name), {}, {}, {}, {} }; }

// With both lists present the control's list is narrowed to the values that ai names too, in the
// control's order: {a, b, c} with {c, a, x} gives {a, c}. If only one list has values, that one is
// used whole.
std::optional<std::vector<std::string>> mergedValues(const std::optional<std::vector<std::string>>& domain,
    const std::optional<std::vector<std::string>>& ai)
{
    if (!ai || ai->empty())
        return domain;
    if (!domain || domain->empty())
        return ai;
    std::vector<std::string> narrowed;
    for (const auto& value : *domain) {
        if (std::find(ai->begin(), ai->end(), value) != ai->end())
            narrowed.push_back(value);
    }
    return narrowed;
}

// Points into the Properties passed to compile, so a candidate must not outlive them.
struct Candidate {
    const Dev::Property* property;
    std::string alias;
    std::string canonical;
    Domain domain;
};

}

// The checks run in order and the first control that fits decides, so moving one changes the
// result for a property that has several. nullopt means that no domain is known, which compile
// reports as an issue.
std::optional<MCPCuratedCatalogCompiler::InferredDomain> MCPCuratedCatalogCompiler::inferDomain(const Dev::Property& property)
{
    // Only a lone switch is a bool; buttons of another style or with several items fall through to
    // the checks below.
    if (property.buttons && property.buttons->style == TNElementPropertyButtonStyle::switch_ && property.buttons->items
        && property.buttons->items->size() == 1)
        return named("bool");
    if (property.select) {
        Domain domain = named("options");
        domain.values = itemValues(property.select->items);
        return domain;
    }
    if (property.segmented) {
        Domain domain = named("options");
        domain.values = itemValues(property.segmented->items);
        return domain;
    }
    if (property.slider) {
        const auto& slider = *property.slider;
        // A slider with labels picks among them, so it yields options, and its min and max are not
        // used.
        if (slider.items && !slider.items->empty()) {
            Domain domain = named("options");
            std::vector<std::string> values;
            for (const auto& label : *slider.items)
                values.push_back(label.value);
            domain.values = std::move(values);
            return domain;
        }
        Domain domain = named("number");
        domain.min = bound(slider.min);
        domain.max = bound(slider.max);
        return domain;
    }
    // Several number fields in one control have no single range, so they are not matched here.
    if (property.numbers && property.numbers->items && property.numbers->items->size() == 1) {
        const auto& number = property.numbers->items->front();
        Domain domain = named("number");
        domain.min = bound(number.min);
        domain.max = bound(number.max);
        return domain;
    }
    if (property.resource) {
        Domain domain = named("resource");
        TNZelvoExtensions::ResourceAcceptRule rule(property.resource->accepts, property.resource->excludes, property.resource->types);
        // accepts stays unset when the rule lets everything through, so the entry shows no
        // restriction.
        if (!rule.acceptsAll())
            domain.accepts = rule.acceptString();
        return domain;
    }
    if (property.inputs && property.inputs->items && property.inputs->items->size() == 1)
        return named("string");
    if (property.multi)
        return named("string");
    if (property.themeColor)
        return named("themeColor");
    if (property.themeFont)
        return named("themeFont");
    if (property.themeTextStyle)
        return named("themeTextStyle");
    if (property.themeSpacing)
        return named(property.themeSpacing->mode == "single" ? "themeSize" : "themeSpacing");
    if (property.themeBorderWidth)
        return named("themeBorderWidth");
    if (property.themeBorderRadius)
        return named("themeBorderRadius");
    if (property.themeShadow)
        return named("themeShadow");
    if (property.themeTypography)
        return named("themeTypography");
    if (property.link)
        return named("link");
    if (property.date)
        return named("date");
    return std::nullopt;
}

MCPCuratedCatalogCompiler::Result MCPCuratedCatalogCompiler::compile(const Dev::Properties& properties)
{
    std::vector<const Dev::Property*> all;
    for (const auto& group : properties.groups) {
        for (const auto& property : group.properties)
            all.push_back(&property);
    }
    // All ids are collected before any alias is judged, so that an alias also collides with an id
    // declared further down.
    std::set<std::string> ids;
    for (const auto* property : all) {
        if (property->property)
            ids.insert(*property->property);
    }

    Result result;
    std::set<std::string> aliases;
    std::vector<Candidate> candidates;
    for (const auto* property : all) {
        const auto& ai = property->ai;
        // A property without a name for ai, or one that is excluded, is passed over without an
        // issue.
        if (!ai || !ai->name || ai->name->empty() || ai->exclude.value_or(false))
            continue;
        const std::string& name = *ai->name;
        if (!property->property) {
            result.issues.push_back({ name, "ai.name '" + name + "' is on a property with no id" });
            continue;
        }
        const std::string& id = *property->property;
        if (aliases.contains(name)) {
            result.issues.push_back({ id, "duplicate ai.name '" + name + "'" });
            continue;
        }
        // An alias may equal the property's own id, but not another's: "width" on id "w1" is
        // refused if some other property has the id "width".
        if (name != id && ids.contains(name)) {
            result.issues.push_back({ id, "ai.name '" + name + "' collides with another property id in this component" });
            continue;
        }
        auto domain = inferDomain(*property);
        if (!domain) {
            result.issues.push_back({ id, "ai.name '" + name + "': could not infer a value domain for this control type" });
            continue;
        }
        // The alias is taken only now that every check has passed, so a rejected property does not
        // block its name for a later one.
        aliases.insert(name);
        candidates.push_back({ property, name, id, std::move(*domain) });
    }
    // Without candidates the catalogue is never assigned, but the issues found so far are still
    // returned.
    if (candidates.empty())
        return result;

    // One alias per id: the first candidate's.
    std::map<std::string, std::string> renaming;
    // emplace keeps the entry that is already there, so the first alias wins when two candidates
    // share an id.
    for (const auto& candidate : candidates)
        renaming.emplace(candidate.canonical, candidate.alias);
    // Keyed by id over all properties, curated or not. A candidate can thus get its condition from
    // another property with the same id, and the first one found counts.
    std::map<std::string, std::string> visibilityTexts;
    for (const auto* property : all) {
        if (property->property && property->visible && property->visible->expressionValue)
            visibilityTexts.emplace(*property->property, *property->visible->expressionValue);
    }

    MCPCuratedCatalog catalog;
    for (const auto& candidate : candidates) {
        const auto& ai = *candidate.property->ai;
        MCPCuratedCatalog::Entry entry;
        entry.alias = candidate.alias;
        entry.canonical = candidate.canonical;
        entry.description = ai.description;
        entry.domain = candidate.domain.name;
        entry.values = mergedValues(candidate.domain.values, ai.values);
        entry.min = candidate.domain.min;
        entry.max = candidate.domain.max;
        entry.accepts = candidate.domain.accepts;
        entry.responsive = candidate.property->responsive;
        // A condition written under ai is used as it stands, without renaming or a check of the
        // names in it.
        if (ai.visible && !ai.visible->empty()) {
            entry.visibleWhen = ai.visible;
        } else if (auto text = visibilityTexts.find(candidate.canonical); text != visibilityTexts.end()) {
            auto expression = TNZelvoIL::TNExpression::build(text->second);
            std::set<std::string> remaining;
            // Collects the ids in the expression that have no alias, since a reader of the
            // catalogue could not look them up. The set sorts them and drops duplicates for the
            // message.
            for (auto& name : expression->propertyNames()) {
                if (!renaming.contains(name))
                    remaining.insert(std::move(name));
            }
            if (!remaining.empty()) {
                std::string names;
                for (const auto& name : remaining)
                    names += (names.empty() ? "" : ", ") + name;
                // The entry is still added to the catalogue, only without visibleWhen.
                result.issues.push_back({ candidate.canonical, std::string("visible expression references non-curated propert")
                        + (remaining.size() == 1 ? "y" : "ies") + " '" + names + "' — add ai.visible to override" });
            } else {
                // Every id in the expression has an alias here, so a reference to "w1" is rendered
                // as "width" if that is its alias.
                entry.visibleWhen = expression->rendered(renaming);
            }
        }
        catalog.entries.push_back(std::move(entry));
    }
    result.catalog = std::move(catalog);
    return result;
}

}
