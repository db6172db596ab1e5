#pragma once

#include <Platform/Font.h>

namespace TNZelvoExtensions {

/// The font's family at its size with exactly the italic, bold, or bold and italic traits;
/// the font itself when no installed face of its family has them.
Platform::Font italics(const Platform::Font& font);
Platform::Font bold(const Platform::Font& font);
Platform::Font boldItalics(const Platform::Font& font);

}
