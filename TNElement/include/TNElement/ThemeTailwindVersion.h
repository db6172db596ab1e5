#pragma once

#include <TNTailwind/TailwindVersion.h>

namespace TNElement {

class TNThemeProtocol;

/// The Tailwind version a pack's theme is processed with: v4 for a theme that says so, else v3.
TNTailwind::TailwindVersion tailwindVersion(const TNThemeProtocol& theme);

}
