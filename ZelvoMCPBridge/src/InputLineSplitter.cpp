#include "InputLineSplitter.h"

#include <utility>

namespace ZelvoMCPBridge {

namespace {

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
    if (!m_started) {
        if (isBlank(c))
            return;
        m_started = true;
        m_topIsObject = c == '{';
    }
    if (!m_topIsObject)
        return;

    if (m_capturing) {
        if (m_capture.size() < longestIdText)
            m_capture += c;
        else
            m_captureUsable = false;
    }

    if (m_inString) {
        if (m_escaped) {
            m_escaped = false;
        } else if (c == '\\') {
            m_escaped = true;
            m_keyIsId = false; // an escaped key is never the plain "id"
        } else if (c == '"') {
            m_inString = false;
            if (m_stringIsKey)
                m_lastKeyWasId = m_keyIsId && m_key == "id";
        } else if (m_stringIsKey && m_key.size() < 3) {
            m_key += c;
        } else if (m_stringIsKey) {
            m_keyIsId = false;
        }
        return;
    }

    switch (c) {
    case '"':
        m_inString = true;
        m_stringIsKey = m_depth == 1 && m_expectKey;
        m_expectKey = false;
        m_key.clear();
        m_keyIsId = true;
        break;
    case '{':
    case '[':
        if (m_capturing && m_depth == 1)
            m_captureUsable = false;
        ++m_depth;
        if (m_depth == 1)
            m_expectKey = true;
        break;
    case '}':
    case ']':
        if (m_depth == 1)
            endCapture();
        --m_depth;
        break;
    case ':':
        if (m_depth == 1 && m_lastKeyWasId) {
            m_capturing = true;
            m_captureUsable = true;
            m_capture.clear();
        }
        m_lastKeyWasId = false;
        break;
    case ',':
        if (m_depth == 1) {
            endCapture();
            m_expectKey = true;
        }
        break;
    default:
        break;
    }
}

void TopLevelIdScanner::endCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    // The closing ',' or '}' was captured too.
    if (!m_capture.empty())
        m_capture.pop_back();
    if (m_captureUsable)
        m_id = m_capture;
    else
        m_id.reset(); // a later duplicate "id" replaces the earlier one, as the JSON parser does
}

std::optional<std::string> TopLevelIdScanner::idText() const
{
    return m_topIsObject ? m_id : std::nullopt;
}

void InputLineSplitter::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        auto lineFeed = bytes.find('\n');
        std::string_view piece = bytes.substr(0, lineFeed);
        if (m_discarding) {
            m_scanner.feed(piece);
        } else if (m_line.size() + piece.size() > m_maxLineLength) {
            m_scanner = TopLevelIdScanner();
            m_scanner.feed(m_line);
            m_scanner.feed(piece);
            std::string().swap(m_line); // give the memory back
            m_discarding = true;
        } else {
            m_line += piece;
        }
        if (lineFeed == std::string_view::npos)
            return;
        if (m_discarding)
            m_ready.emplace_back(OverlongLine { m_scanner.idText() });
        else
            m_ready.emplace_back(std::exchange(m_line, std::string()));
        m_discarding = false;
        bytes.remove_prefix(lineFeed + 1);
    }
}

std::optional<InputLineSplitter::Item> InputLineSplitter::next()
{
    if (m_ready.empty())
        return std::nullopt;
    Item item = std::move(m_ready.front());
    m_ready.pop_front();
    return item;
}

} // namespace ZelvoMCPBridge
