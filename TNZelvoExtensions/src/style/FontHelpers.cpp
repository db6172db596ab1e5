/*
 * Derives italic, bold and bold italic variants of a font through its symbolic traits, and hands
 * back the font it was given when withSymbolicTraits yields no variant.
 */
#include "TNZelvoExtensions/FontHelpers.h"

namespace TNZelvoExtensions {

namespace {

Platform::Font withTraits(const Platform::Font& font, unsigned traits)
{
    return font.withSymbolicTraits(traits).value_or(font);
}

}

Platform::Font italics(const Platform::Font& font)
{
    return withTraits(font, Platform::Font::italicTrait);
}

Platform::Font bold(const Platform::Font& font)
{
    return withTraits(font, Platform::Font::boldTrait);
}

Platform::Font boldItalics(const Platform::Font& font)
{
    return withTraits(font, Platform::Font::italicTrait | Platform::Font::boldTrait);
}

}
