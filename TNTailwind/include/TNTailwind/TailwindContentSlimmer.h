#pragma once

#include <string>
#include <string_view>

namespace TNTailwind {

/// What Tailwind must see of a page: its class attribute values and inline script bodies, nothing else.
struct TailwindContentSlimmer {
    /// The distinct quoted values of attributes named "class" (any case; "data-class" and the like do not
    /// count, ":class" does), sorted, followed by the non-empty bodies of the script elements in page order,
    /// one item per line; "" when there are none. Characters are user-perceived ones: a quote joined with a
    /// combining mark is no quote. Never fails: an unterminated quote or script element only ends that
    /// search. One pass over the page.
    static std::string slim(std::string_view html);
};

}
