/*
 * Cuts a byte stream into lines at line feeds and queues them in input order for the caller to
 * take. append() gathers pieces in line_ until the limit would be passed, then gives the part it
 * holds and the rest of that line to a TopLevelIdScanner, so that at most an id survives. The
 * scanner keeps its state from byte to byte, so a piece may end anywhere, even inside an escape.
 * It does not check the syntax, so the id text it finds still has to be parsed.
 */
#include "InputLineSplitter.h"

#include <utility>

namespace ZelvoMCPBridge {

namespace {

// Counts everything from the colon up to and including the closing comma or brace, blanks too.
constexpr size_t longestIdText = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

void TopLevelIdScanner::feed(std::string_view bytes)
{
    for (char c : bytes)
        feedByte(c);
}

void TopLevelIdScanner::feedByte(char c)
{
    if (!started_) {
        if (isBlank(c))
            return;
        started_ = true;
        topIsObject_ = c == '{';
    }
    if (!topIsObject_)
        return;

    // Runs before the string and bracket handling so that quotes and escapes reach the raw text as
    // they came.
    if (capturing_) {
        if (capture_.size() < longestIdText)
            capture_ += c;
        else
            captureUsable_ = false;
    }

    if (inString_) {
        if (escaped_) {
            escaped_ = false;
        } else if (c == '\\') {
            escaped_ = true;
            keyIsId_ = false; // an escaped key is never the plain "id"
        } else if (c == '"') {
            inString_ = false;
            if (stringIsKey_)
                lastKeyWasId_ = keyIsId_ && key_ == "id";
        } else if (stringIsKey_ && key_.size() < 3) {
            // Three characters are enough to tell "id" from a longer key, so a huge key costs no
            // memory.
            key_ += c;
        } else if (stringIsKey_) {
            keyIsId_ = false;
        }
        return;
    }

    switch (c) {
    case '"':
        inString_ = true;
        // In {"a":"id","id":7} the first "id" follows a colon, where expectKey_ is false, so it
        // counts as a value and only 7 is captured.
        stringIsKey_ = depth_ == 1 && expectKey_;
        expectKey_ = false;
        key_.clear();
        keyIsId_ = true;
        break;
    case '{':
    case '[':
        if (capturing_ && depth_ == 1)
            captureUsable_ = false;
        ++depth_;
        if (depth_ == 1)
            expectKey_ = true;
        break;
    case '}':
    case ']':
        if (depth_ == 1)
            endCapture();
        --depth_;
        break;
    case ':':
        if (depth_ == 1 && lastKeyWasId_) {
            capturing_ = true;
            captureUsable_ = true;
            capture_.clear();
        }
        lastKeyWasId_ = false;
        break;
    case ',':
        if (depth_ == 1) {
            endCapture();
            expectKey_ = true;
        }
        break;
    default:
        break;
    }
}

void TopLevelIdScanner::endCapture()
{
    if (!capturing_)
        return;
    capturing_ = false;
    // The closing ',' or '}' was captured too.
    if (!capture_.empty())
        capture_.pop_back();
    if (captureUsable_)
        id_ = capture_;
    else
        id_.reset(); // a later duplicate "id" replaces the earlier one, as the JSON parser does
}

std::optional<std::string> TopLevelIdScanner::idText() const
{
    return topIsObject_ ? id_ : std::nullopt;
}

void InputLineSplitter::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        auto lineFeed = bytes.find('\n');
        std::string_view piece = bytes.substr(0, lineFeed);
        if (discarding_) {
            scanner_.feed(piece);
        } else if (line_.size() + piece.size() > maxLineLength_) {
            // The part already held goes first, as the id may be in it: with a limit of 8,
            // {"id":7, is held, "a":1} makes 14, and the scanner still finds 7.
            scanner_ = TopLevelIdScanner();
            scanner_.feed(line_);
            scanner_.feed(piece);
            std::string().swap(line_); // give the memory back
            discarding_ = true;
        } else {
            line_ += piece;
        }
        if (lineFeed == std::string_view::npos)
            return;
        if (discarding_)
            ready_.emplace_back(OverlongLine { scanner_.idText() });
        else
            ready_.emplace_back(std::exchange(line_, std::string()));
        discarding_ = false;
        bytes.remove_prefix(lineFeed + 1);
    }
}

std::optional<InputLineSplitter::Item> InputLineSplitter::next()
{
    if (ready_.empty())
        return std::nullopt;
    Item item = std::move(ready_.front());
    ready_.pop_front();
    return item;
}

} // namespace ZelvoMCPBridge
