#pragma once
// Declarations only, so headers can name these types without including their definitions.

namespace TNTailwind {
class ZelvoTheme;
class ThemeItem;
class StandardNames;
class Screen;
class ColorStrip;
class Spacing;
class FontStyle;
class FontFamily;
class Typography;
class TypographyStyle;
class TypographyListStyle;
class Shadow;
class BorderWidth;
class BorderRadius;
class Page;

enum class TailwindVersion;
struct TailwindResult;
class TailwindRequest;
class TailwindJS;
class TailwindPool;
}
