#pragma once

#include "TNElement/MCPCuratedCatalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TNElement::Dev {
class Properties;
class Property;
}

namespace TNElement {

/// Turns a dev element's property schema into its curated catalogue for assistants: the properties whose
/// author gave them an "ai" name, each with an inferred value domain and its visibility over aliases.
/// Pure and stateless; any thread may call it. It never fails and prints nothing: every problem is an
/// issue for its caller to report.
struct MCPCuratedCatalogCompiler {
    struct Issue {
        /// The property's id, or its "ai" name when it has none.
        std::string property;
        std::string message;
        friend bool operator==(const Issue&, const Issue&) = default;
    };

    /// What an assistant may set on a property.
    struct InferredDomain {
        std::string name;
        std::optional<std::vector<std::string>> values;
        std::optional<std::int64_t> min;
        std::optional<std::int64_t> max;
        std::optional<std::string> accepts;
        friend bool operator==(const InferredDomain&, const InferredDomain&) = default;
    };

    struct Result {
        /// Absent exactly when no property became an entry.
        std::optional<MCPCuratedCatalog> catalog;
        std::vector<Issue> issues;
    };

    /// Entries in schema order; issues of the name checks in property order, then those of the visibility
    /// conditions in entry order. When two entries share an id, its first entry's alias is the one written
    /// into visibility conditions.
    static Result compile(const Dev::Properties& properties);
    /// The first matching kind decides: a single switch "bool"; select, segmented and labelled slider
    /// "options"; slider and single number "number"; resource; single input and multi "string"; the theme
    /// kinds; link; date. Nothing for the others.
    static std::optional<InferredDomain> inferDomain(const Dev::Property& property);
};

}
