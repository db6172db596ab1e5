/*
 * Introduces the element property types as incomplete types: the condition class, the button style
 * enum, the payload structs, the protocol classes and the plain value structs. Code that sees only
 * these declarations can hold pointers, references or shared pointers to the classes and structs,
 * but needs the full definition to derive from one, store one by value or reach a member.
 */
#pragma once

// Declarations only, so headers can name these types without including their definitions.
namespace TNElement {

class Enable;
// Unlike the classes here, this is a complete type already: a scoped enum with no stated base is
// an int, so it can be stored by value. Its definition must keep int, or the two declarations
// conflict.
enum class TNElementPropertyButtonStyle;

namespace Payload {
// The nested namespace keeps short names such as Date apart from types like Platform::Date.
struct Buttons;
struct Button;
struct Segmented;
struct SegmentedItem;
struct Select;
struct SelectItem;
struct Colors;
struct Color;
struct Link;
struct Slider;
struct SliderContentValue;
struct Numbers;
struct Number;
struct Inputs;
struct Input;
struct Multi;
struct Resource;
struct Date;
struct Detail;
struct Collection;
struct Divider;
struct Heading;
struct Information;
struct ThemeColor;
struct ThemeFont;
struct ThemeTextStyle;
struct ThemeTypography;
struct ThemeSpacing;
struct ThemeShadow;
struct ThemeBorderWidth;
struct ThemeBorderRadius;
}

// A shared pointer to a derived class converts to one of these only where the derived class is
// defined.
class TNElementPropertyButtonsProtocol;
class TNElementPropertyButtonProtocol;
class TNElementPropertySegmentedProtocol;
class TNElementPropertySegmentedItemProtocol;
class TNElementPropertySelectProtocol;
class TNElementPropertySelectItemProtocol;
class TNElementPropertyColorsProtocol;
class TNElementPropertyColorProtocol;
class TNElementPropertyLinkProtocol;
class TNElementPropertySliderProtocol;
class TNElementPropertyNumbersProtocol;
class TNElementPropertyNumberProtocol;
class TNElementPropertyInputsProtocol;
class TNElementPropertyInputProtocol;
class TNElementPropertyMultiProtocol;
class TNElementPropertyResourceProtocol;
class TNElementPropertyDateProtocol;
class TNElementPropertyDetailProtocol;
class TNElementPropertyCollectionProtocol;
class TNElementPropertyDividerProtocol;
class TNElementPropertyHeadingProtocol;
class TNElementPropertyInformationProtocol;
class TNElementPropertyThemeColorProtocol;
class TNElementPropertyThemeFontProtocol;
class TNElementPropertyThemeTextStyleProtocol;
class TNElementPropertyThemeTypographyProtocol;
class TNElementPropertyThemeSpacingProtocol;
class TNElementPropertyThemeShadowProtocol;
class TNElementPropertyThemeBorderWidthProtocol;
class TNElementPropertyThemeBorderRadiusProtocol;

// Keep struct or class as in the definition; some compilers warn on a mismatch.
struct TNElementButton;
struct TNElementColor;
struct TNElementInput;
struct TNElementNumber;
struct TNElementSegmentedItem;
struct TNElementSelectItem;
struct TNElementThemeColor;
struct TNElementThemeFont;
struct TNElementThemeTextStyle;
struct TNElementThemeShadow;
struct TNElementThemeBorderWidth;
struct TNElementThemeBorderRadius;
struct TNElementThemeSpacing;

}
