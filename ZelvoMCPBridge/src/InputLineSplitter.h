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

    int depth_ = 0;
    bool started_ = false;
    bool topIsObject_ = false;
    bool inString_ = false;
    bool escaped_ = false;
    bool stringIsKey_ = false;
    bool expectKey_ = false;
    bool keyIsId_ = false;
    bool lastKeyWasId_ = false;
    bool capturing_ = false;
    bool captureUsable_ = false;
    std::string key_;
    std::string capture_;
    std::optional<std::string> id_;
};

/// Splits standard input into lines at line feeds. A line longer than the limit is not kept: its bytes
/// only pass through a TopLevelIdScanner, so memory stays bounded by the limit.
class InputLineSplitter {
public:
    struct OverlongLine {
        std::optional<std::string> idText;
    };
    using Item = std::variant<std::string, OverlongLine>;

    explicit InputLineSplitter(size_t maxLineLength) : maxLineLength_(maxLineLength) { }

    void append(std::string_view bytes);
    /// The next complete line (without its line feed) or dropped over-long line, in input order.
    std::optional<Item> next();

private:
    size_t maxLineLength_;
    std::string line_;
    bool discarding_ = false;
    TopLevelIdScanner scanner_;
    std::deque<Item> ready_;
};

} // namespace ZelvoMCPBridge
