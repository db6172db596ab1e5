#pragma once

#include "Platform/Forward.h"

#include <map>
#include <set>
#include <string>

namespace TNProjectConverter {

/// Named style variations, colours and variables of a page's "styles" entry. Encoded only; the set and the
/// dictionaries are written in sorted order, empty ones as [] and {}.
struct TNStyle {
    std::set<std::string> variations;
    std::map<std::string, std::string> colors;
    std::map<std::string, std::string> variables;

    void encode(Platform::Encoder&) const;
};

}
