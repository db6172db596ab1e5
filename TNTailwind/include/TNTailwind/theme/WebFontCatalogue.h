#pragma once
// The web-font catalogue the theme documents ask: by default one loading with GoogleFontService and the
// settings, replaceable as a whole by a host or a test.

#include "TNTailwind/theme/GoogleFonts.h"

#include <memory>

namespace TNTailwind {

/// The process's catalogue for the theme documents' web-font steps. Never destroyed: steps still running on the
/// pool while the process exits read it.
std::shared_ptr<GoogleFonts> sharedWebFontCatalogue();
/// Replaces it and gives back the former one; null restores the default.
std::shared_ptr<GoogleFonts> replaceSharedWebFontCatalogue(std::shared_ptr<GoogleFonts> catalogue);

}
