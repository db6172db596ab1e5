#pragma once

#include <chrono>
#include <concepts>
#include <string>

namespace TNZelvoILTranspiler {

/// A pooled script host: made idle by its default constructor, then used by one caller at a time.
class ProcessorProtocol {
public:
    virtual ~ProcessorProtocol() = default;
    /// Runs the script on `source` on the calling thread and gives its output text; throws the host's
    /// error type on failure.
    virtual std::string run(const std::string& source) = 0;
};

template<typename Host>
concept Processor = std::derived_from<Host, ProcessorProtocol> && std::default_initializable<Host>;

/// How long one evaluation or call of a host's script may run before it is stopped and the run fails.
/// Read when a host prepares a context. Defaults to 20 seconds.
std::chrono::duration<double> scriptTimeLimit();
void setScriptTimeLimit(std::chrono::duration<double> limit);

}
