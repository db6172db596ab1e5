#pragma once

#include "TNTailwind/TailwindRequest.h"
#include "TNTailwind/TailwindResult.h"
#include "TNTailwind/TailwindVersion.h"

#include <Platform/Task.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TNTailwind {

class TailwindPool;

// The engine's entry: a page's CSS from a Tailwind configuration, the site's screens and the page text.

/// Thrown by process().
class ProcessorError : public std::runtime_error {
public:
    enum class Kind {
        failedToProcess, ///< the request completed with an error: text() is the script's (or engine's) text
        noConfig, ///< no configuration was given
    };
    static ProcessorError failedToProcess(std::string text);
    static ProcessorError noConfig();

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    ProcessorError(Kind kind, std::string text);
    Kind kind_;
    std::string text_;
};

/// The version 3 input style sheet.
inline constexpr std::string_view v3InputStyleSheet = "    @tailwind base;\n    @tailwind components;\n    @tailwind utilities;";

/// What a request carries of the configuration.
struct PreparedConfig {
    std::string config;
    std::string configHash;
    std::string tailwindCSS;
};

/// v3: the text as given, no hash, the v3 input style sheet. v4: the text read as JSON (an object or
/// an array) and written compact with sorted keys, and the SHA-256 of that text and "|v4-bundle-1";
/// no style sheet. Throws ProcessorError::noConfig for an absent text, and for v4 the JSON reader's
/// Platform::DecodingError (or the writer's EncodingError).
PreparedConfig prepare(const std::optional<std::string>& encodedConfig, TailwindVersion version);
/// The v4 part of prepare() for a text already written compact with sorted keys: the text and its hash.
PreparedConfig prepareSorted(std::string sortedConfig);

/// Runs the processor script of `version` on a pooled context of the process's pool and gives what
/// it delivered (`error` always absent). Throws what prepare() throws, before any context is taken,
/// or ProcessorError::failedToProcess; the context is back in its pool before the caller sees either.
/// Callable from any task, any number of times at once.
Platform::Task<std::optional<TailwindResult>> process(std::optional<std::string> encodedConfig,
    TailwindScreens screens, std::string content, TailwindVersion version);
/// The same on `pool`.
Platform::Task<std::optional<TailwindResult>> process(std::optional<std::string> encodedConfig,
    TailwindScreens screens, std::string content, TailwindVersion version, TailwindPool& pool);
/// The same for a configuration prepared already (by prepare() or in its form), which is taken as it is.
Platform::Task<std::optional<TailwindResult>> process(PreparedConfig prepared, TailwindScreens screens, std::string content,
    TailwindVersion version, TailwindPool& pool);

}
