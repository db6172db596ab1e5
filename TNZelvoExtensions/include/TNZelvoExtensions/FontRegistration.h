#pragma once

#include <Platform/Data.h>
#include <Platform/FontFace.h>
#include <Platform/Task.h>

#include <cstddef>
#include <optional>

namespace Platform {
class URL;
}

namespace TNZelvoExtensions {

/// Fonts for display made from font files (the theme's font editors preview them at 32 points). Nothing is
/// installed: the font lives in the returned value only.
class FontRegistration {
public:
    FontRegistration() = delete;

    /// Font files larger than this are refused when loaded from a URL.
    static constexpr std::size_t maximumFontLength = 64 * 1024 * 1024;

    /// The first face of the bytes at `size` points. When the bytes hold no font, writes "Unsucessfully
    /// registered font" as one line to standard output and gives none. Never throws.
    static Platform::Task<std::optional<Platform::FontFace>> registerFont(Platform::Data data, double size);
    /// The font file at a file, http or https URL (60 seconds of idle time allowed). A response whose status
    /// is not 2xx is no font ("Unsucessfully registered font", none); a failed or oversized load writes the
    /// error's text as one line and gives none. Never throws.
    static Platform::Task<std::optional<Platform::FontFace>> registerFont(Platform::URL url, double size);

    /// Both of the above run on the shared thread pool and never block the awaiting thread. The same work on the
    /// calling thread:
    static std::optional<Platform::FontFace> registerFontNow(Platform::Data data, double size);
    static std::optional<Platform::FontFace> registerFontNow(const Platform::URL& url, double size);
};

}
