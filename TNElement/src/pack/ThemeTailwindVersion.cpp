/*
 * Maps a theme's yes-or-no v4 flag to a Tailwind version, v3 otherwise.
 */
#include "TNElement/ThemeTailwindVersion.h"

#include "TNElement/PackTheme.h"

namespace TNElement {

TNTailwind::TailwindVersion tailwindVersion(const TNThemeProtocol& theme)
{
    return theme.isTailwindV4() ? TNTailwind::TailwindVersion::v4 : TNTailwind::TailwindVersion::v3;
}

}
