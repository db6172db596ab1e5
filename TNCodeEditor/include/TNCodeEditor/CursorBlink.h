#pragma once

#include <string_view>

namespace TNCodeEditor {

/// Caret blinking styles; each case's name is the word the editor option takes.
enum class CursorBlink { blink, smooth, phase, expand, solid };

constexpr std::string_view name(CursorBlink blink)
{
    switch (blink) {
    case CursorBlink::blink: return "blink";
    case CursorBlink::smooth: return "smooth";
    case CursorBlink::phase: return "phase";
    case CursorBlink::expand: return "expand";
    case CursorBlink::solid: return "solid";
    }
    return "blink";
}

}
