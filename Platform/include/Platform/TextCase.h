#pragma once

#include <string>
#include <string_view>

namespace Platform {

/// The lower-case form of a UTF-8 text under Unicode's full case mapping, independent of any locale
/// ("ÄRGER" gives "ärger", "İ" gives "i̇"). Ill-formed bytes become U+FFFD.
std::string lowercased(std::string_view text);

}
