/*
 * Introduces the module's types as incomplete, which is enough for pointers, references and
 * function signatures; code that creates one, holds it by value or reaches a member needs its full
 * definition.
 */
#pragma once

// Declarations only, so headers can name these types without including their definitions.
namespace TNZelvoExtensions {

struct TNValueMappings;
struct TNLinkInfo;
struct DropzoneMeta;
struct OutlineViewableDropzones;
struct TNExportMode;
struct UpdateCollectionOperation;
struct Brightness;
struct FontWeight;
struct TNThemeColorValue;
struct TNThemeSpacingValue;
struct TNThemeShadowValue;
struct TNThemeBorderWidthValue;
struct TNThemeBorderRadiusValue;
class SCSSError;
struct EncryptionKey;
class TNZelvoEncryption;
class CryptoError;
class AsyncOperation;
class FileWrapperError;

class AsyncSemaphore;
// The template parameters must agree with those of the definition, and a default argument may
// appear in only one of the two.
template<typename T> class AsyncObjectPool;
template<typename T> class ObjectPool;
struct FileSystemInfo;
class InstanceCounter;
class TNFontInfo;
class FontRegistration;
class ClassicStyledTextPasteboard;
struct PasteboardType;
struct Point;
struct Size;
struct Rect;
struct PulseLocation;
class PulseModel;
struct TNResponsiveAppearancePublishers;

}
