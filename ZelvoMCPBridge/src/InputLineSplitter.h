#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ZelvoMCPBridge {

/// Finds the raw text of the top-level "id" member of a JSON object streamed past it in pieces, without
/// keeping the object: what an over-long input line needs to be answered.
class TopLevelIdScanner {
public:
    void feed(std::string_view bytes);
    /// The raw JSON text of the last complete top-level "id" value of a scalar kind; nothing when the text
    /// is no object, has no such member, or the value is a container or longer than a few KiB.
    std::optional<std::string> idText() const;

private:
    void feedByte(char c);
    void endCapture();

    int m_depth = 0;
    bool m_started = false;
    bool m_topIsObject = false;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_stringIsKey = false;
    bool m_expectKey = false;
    bool m_keyIsId = false;
    bool m_lastKeyWasId = false;
    bool m_capturing = false;
    bool m_captureUsable = false;
    std::string m_key;
    std::string m_capture;
    std::optional<std::string> m_id;
};

/// Splits standard input into lines at line feeds. A line longer than the limit is not kept: its bytes
/// only pass through a TopLevelIdScanner, so memory stays bounded by the limit.
class InputLineSplitter {
public:
    struct OverlongLine {
        std::optional<std::string> idText;
    };
    using Item = std::variant<std::string, OverlongLine>;

    explicit InputLineSplitter(size_t maxLineLength) : m_maxLineLength(maxLineLength) { }

    void append(std::string_view bytes);
    /// The next complete line (without its line feed) or dropped over-long line, in input order.
    std::optional<Item> next();

private:
    size_t m_maxLineLength;
    std::string m_line;
    bool m_discarding = false;
    TopLevelIdScanner m_scanner;
    std::deque<Item> m_ready;
};

} // namespace ZelvoMCPBridge
