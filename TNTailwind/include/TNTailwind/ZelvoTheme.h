#pragma once
// The site's theme document. Its item kinds are reachable under their nested names (ZelvoTheme::Spacing, ...).

#include "TNTailwind/Forward.h"

namespace TNTailwind {

class ShadowLayer;
class TypographyStyle;
class TypographyListStyle;

class ZelvoTheme {
public:
    using Screen = TNTailwind::Screen;
    using ColorStrip = TNTailwind::ColorStrip;
    using Spacing = TNTailwind::Spacing;
    using FontStyle = TNTailwind::FontStyle;
    using FontFamily = TNTailwind::FontFamily;
    using Typography = TNTailwind::Typography;
    using Shadow = TNTailwind::Shadow;
    using BorderWidth = TNTailwind::BorderWidth;
    using BorderRadius = TNTailwind::BorderRadius;
    using Page = TNTailwind::Page;
};

}
