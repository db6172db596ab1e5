#pragma once

#include <functional>
#include <memory>
#include <string>

namespace TNZelvoIL {

/// The library's shared configuration: where the host application deposits its Markdown parser and
/// link processor for holders of the library to reach. The library only stores them.
///
/// Inside namespace TNZelvoIL, this class hides the namespace's name, so it is declared only in this
/// header (never in Forward.h) and no other header includes it. Headers that repeat a type of the
/// namespace as a nested name (TNTemplate::Context) qualify it from the global scope, which holds
/// whatever is included before them.
class TNZelvoIL {
public:
    /// Empty until the host assigns one.
    std::function<std::string(const std::string&)> parseMarkdown;
    std::function<std::string()> processLink;

    /// The configuration stored now; made once with both callbacks absent on first use, also when
    /// several threads ask at once. Assignments to it, or to its callbacks, are not locked: the host makes
    /// them before other threads read.
    static std::shared_ptr<TNZelvoIL> shared();
    static void setShared(std::shared_ptr<TNZelvoIL> configuration);
};

}
