#pragma once

#include "TNSlate/SlateHTML.h"

#include <string>
#include <string_view>

namespace TNSlate::Render {

/// A read-only view of one string-to-string table of any map type, so that callers holding their tables in
/// another form (value mappings) render without copying them.
class Lookup {
public:
    Lookup() = default;
    template <typename Map>
    explicit Lookup(const Map& map)
        : map_(&map)
        , find_([](const void* table, std::string_view key) -> const std::string* {
            const auto& typed = *static_cast<const Map*>(table);
            auto found = [&] {
                if constexpr (requires { typed.find(key); }) {
                    return typed.find(key);
                } else {
                    // Maps without heterogeneous lookup need a std::string key: reuse one per thread.
                    thread_local std::string scratch;
                    scratch.assign(key);
                    return typed.find(scratch);
                }
            }();
            return found == typed.end() ? nullptr : &found->second;
        })
    {
    }

    /// The value for `key`, or nullptr.
    const std::string* find(std::string_view key) const { return map_ ? find_(map_, key) : nullptr; }

private:
    const void* map_ = nullptr;
    const std::string* (*find_)(const void*, std::string_view) = nullptr;
};

struct ThemeTables {
    Lookup color;
    Lookup font;
    Lookup textSize;
    Lookup pagePaths;
    Lookup resourcePaths;

    static ThemeTables of(const SlateHTML::Theme& theme)
    {
        return { Lookup(theme.color), Lookup(theme.font), Lookup(theme.textSize), Lookup(theme.pagePaths), Lookup(theme.resourcePaths) };
    }
};

/// Renders one document with the given tables.
SlateHTML::Result renderDocument(const SlateDocument& document, const ThemeTables& theme);

}
