#pragma once
// The colour-scale engine: runs the library's colour script ("color-processor.js") in a JavaScript context of
// its own and asks it for the eleven shades of a colour.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

class ColorJS {
public:
    enum class ColorJSError { failedToLoadJS, failedToCreateJSContext, failedToGetJSFunction, failedToGenerateColors };

    /// The engine's error: one of the four cases, with the case's name as message.
    class Error : public std::runtime_error {
    public:
        explicit Error(ColorJSError code);
        ColorJSError code() const { return code_; }

    private:
        ColorJSError code_;
    };

    /// With an engine, shares its context and function (the script is not read again). Without one, reads the
    /// script, evaluates it after the preamble in a new context and looks up `tn.color`. Throws Error. Scripts
    /// run under a time limit (one second), so a runaway script ends in an orderly failure.
    explicit ColorJS(const ColorJS* copying = nullptr);
    ~ColorJS();
    ColorJS(const ColorJS&) = delete;
    ColorJS& operator=(const ColorJS&) = delete;

    /// The texts the script put in the request's `colors`. Throws Error(failedToGenerateColors) when it left
    /// them unset, set them to anything but an array of strings, threw, or ran out of time.
    std::vector<std::string> scale(std::string_view color, std::int64_t brightness) const;

    /// The script's location: the library's resource folder with "color-processor.js"; nothing when the
    /// folder cannot be determined.
    static std::optional<std::filesystem::path> colorProcessorScriptURL();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}
