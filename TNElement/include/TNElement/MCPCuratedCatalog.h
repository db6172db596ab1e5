#pragma once

#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement {

/// An element's curated property catalogue for assistants: the properties its author exposes, each under
/// an alias beside its property id, with a description and a value domain. A plain value.
///
/// JSON: {"entries": [entry objects]}; an entry writes "alias", "canonical", "description", "domain",
/// "values", "min", "max", "visibleWhen", "accepts", "responsive" in that order, absent ones left out.
/// Reading needs "entries" and each entry's "alias", "canonical" and "domain"; the other keys may be
/// missing or null; unknown keys are ignored.
struct MCPCuratedCatalog {
    struct Entry {
        std::string alias;
        std::string canonical;
        std::optional<std::string> description;
        std::string domain;
        std::optional<std::vector<std::string>> values;
        std::optional<std::int64_t> min;
        std::optional<std::int64_t> max;
        std::optional<std::string> visibleWhen;
        std::optional<std::string> accepts;
        std::optional<bool> responsive;

        bool operator==(const Entry&) const = default;
        static Entry decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    std::vector<Entry> entries;

    bool operator==(const MCPCuratedCatalog&) const = default;
    static MCPCuratedCatalog decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    // Lookups walk the entries in order and compare exactly (case and spaces count).
    std::optional<Entry> entryForAlias(std::string_view alias) const;
    std::optional<Entry> entryForCanonical(std::string_view canonical) const;
    /// The first entry whose alias or canonical id matches; both of one entry are tested before the next.
    std::optional<Entry> entryForAliasOrCanonical(std::string_view name) const;
    std::optional<std::string> canonicalForAliasOrCanonical(std::string_view name) const;
};

}
