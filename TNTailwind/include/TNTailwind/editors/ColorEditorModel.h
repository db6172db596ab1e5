#pragma once
// The colour palette editor without widgets: the shared state of the editor (style, the strip being renamed,
// the chooser's selection and hover), the rows of its two groups with what each may do, the rename machine of
// one strip title, and the swatch and picker rules of a strip row. Interface thread only.

#include "TNTailwind/theme/ColorStrip.h"

#include <Platform/Cancellable.h>
#include <Platform/ObservableObject.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/Published.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNTailwind {

class ZelvoTheme;

enum class ColorEditorStyle { themeEditor, inspector };

/// Held by the host; the views read and write it. Every field but `selectColorStrip` publishes its changes.
class ColorEditorModel final : public Platform::ObservableObject {
public:
    using Brightness = TNZelvoExtensions::Brightness;

    explicit ColorEditorModel(ColorEditorStyle display = ColorEditorStyle::themeEditor);

    Platform::Published<ColorEditorStyle> style;
    /// The id of the strip whose name is being edited.
    Platform::Published<std::optional<std::string>> titleEditorId { *this, std::nullopt };
    /// Standardized colour names: strips are matched by them, not by id.
    Platform::Published<std::optional<std::string>> selectedColorStrip { *this, std::nullopt };
    /// Set only by the host, together with `selectedColorStrip`.
    Platform::Published<std::optional<Brightness>> selectedBrightness { *this, std::nullopt };
    Platform::Published<std::optional<std::string>> hoveredColorStrip { *this, std::nullopt };
    Platform::Published<std::optional<Brightness>> hoveredBrightness { *this, std::nullopt };
    /// Called with the standardized name of a strip the user clicked in the chooser.
    std::function<void(const std::string&)> selectColorStrip;

    // The chooser row's rules.

    bool isSelected(const ColorStrip& strip) const;
    bool isHovered(const ColorStrip& strip) const;
    /// The cell's indicator: the hovered strip at the hovered shade, or the selected strip at the selected shade.
    bool drawsIndicator(const ColorStrip& strip, Brightness shade) const;
    /// The title hides while its strip is hovered.
    bool showsChooserTitle(const ColorStrip& strip) const { return !isHovered(strip); }
    /// A click on any cell selects the whole strip, then tells the host; the selected shade stays.
    void chooserClicked(const ColorStrip& strip);
    /// The pointer entered a cell; leaving changes nothing, so the last strip entered stays hovered.
    void chooserEntered(const ColorStrip& strip, Brightness shade);
};

/// The padding around the palette: 12, or 10 for an inspector display.
int colorEditorPadding(ColorEditorStyle display);
/// The spacing of a group's stack: 10 in the inspector style, 12 otherwise.
int colorEditorGroupSpacing(ColorEditorStyle style);
/// The height of a swatch row: 40 in the inspector style, 46 otherwise.
int colorSwatchRowHeight(ColorEditorStyle style);
/// The chooser's title: every word with its first letter in upper case and the others in lower case.
std::string capitalizedColorTitle(const std::string& name);

/// The swatch a row shows for a shade: the custom one in custom mode, the generated one otherwise or where the
/// custom map lacks the shade; a strip without either shows a clear swatch.
ColorSwatch shownSwatch(const ColorStrip& strip, TNZelvoExtensions::Brightness shade);
/// The slot (0 ... 10) of a shade in a swatch row.
int swatchSlot(TNZelvoExtensions::Brightness shade);

/// One colour picker over a strip's swatch row.
struct ColorPickerSlot {
    TNZelvoExtensions::Brightness shade;
    /// True for the base colour's picker, false for a custom shade's.
    bool base;
    double centreX;
    double centreY;
    friend bool operator==(const ColorPickerSlot&, const ColorPickerSlot&) = default;
};
/// The pickers of an editable strip in a shade area `width` wide: the base colour's at the slot of the strip's
/// shade, or in custom mode one per shade, each centred in its eleventh of the width, 16 down.
std::vector<ColorPickerSlot> colorPickerSlots(const ColorStrip& strip, double width);
/// A click on a swatch of an editable strip: outside custom mode the strip's shade becomes the clicked one (its
/// swatches regenerate) and the answer is true, for the base picker to take the focus; in custom mode nothing.
bool shadeClicked(ColorStrip& strip, TNZelvoExtensions::Brightness shade);
/// What a picker writes: the base colour (regenerating the swatches), or a custom shade's colour.
void writePickedColor(ColorStrip& strip, const ColorPickerSlot& slot, const Platform::Color& color);
/// What a picker shows.
Platform::Color pickerColor(const ColorStrip& strip, const ColorPickerSlot& slot);

/// The rename machine of one strip title. The strip being renamed is the shared model's; the name saved when
/// renaming started and the hover state belong to the title.
class ColorStripTitleModel {
public:
    enum class Icon { none, pencil, checkmark };

    ColorStripTitleModel(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, bool canEdit);

    const std::shared_ptr<ColorStrip>& strip() const { return strip_; }
    bool canEdit() const { return canEdit_; }
    void setCanEdit(bool canEdit) { canEdit_ = canEdit; }

    /// The name is a field: the title can be edited and the model renames this strip.
    bool isRenaming() const;
    Icon icon() const;
    bool showsEdit() const { return showEdit_; }
    const std::string& previousTitle() const { return previousTitle_; }

    /// Only while editable: entering shows the pencil, leaving hides it.
    void hover(bool inside);
    /// Only while editable: ends this strip's renaming (the typed name stays) or starts it, saving the name.
    void click();
    /// Each edit of the field is the strip's name at once; nothing is checked.
    void edit(const std::string& text);
    /// Return: renaming ends, the typed name stays.
    void submit();
    /// Escape: renaming ends and the saved name comes back.
    void cancel();

private:
    bool matches() const;

    std::shared_ptr<ColorStrip> strip_;
    std::shared_ptr<ColorEditorModel> model_;
    bool canEdit_;
    bool showEdit_ = false;
    std::string previousTitle_;
};

/// One strip row of a group and what it may do.
struct ColorStripRow {
    std::shared_ptr<ColorStrip> strip;
    /// Rename and pick colours.
    bool canEdit = true;
    /// The remove button and the "Custom" switch; duplicate is always offered.
    bool canRemove = true;
    friend bool operator==(const ColorStripRow&, const ColorStripRow&) = default;
};

struct ColorStripGroup {
    enum class Kind { custom, theme };
    Kind kind;
    std::string title;
    std::string description;
    std::optional<std::string> addTitle;
    /// The header shows its add button.
    bool canAdd = false;
    std::vector<ColorStripRow> rows;
};

/// The two groups of the palette over a theme, read anew on each call, and the actions of their rows.
class ColorPaletteModel {
public:
    explicit ColorPaletteModel(std::shared_ptr<ZelvoTheme> theme);
    ~ColorPaletteModel();
    ColorPaletteModel(const ColorPaletteModel&) = delete;
    ColorPaletteModel& operator=(const ColorPaletteModel&) = delete;

    const std::shared_ptr<ZelvoTheme>& theme() const { return theme_; }

    /// "Custom Colors" (the theme's strips, always editable, always with an add action) and "Theme Colors" (the
    /// base strips, editable and with an add action only while the base settings may be edited).
    std::vector<ColorStripGroup> groups() const;
    ColorStripGroup group(ColorStripGroup::Kind kind) const;

    /// The theme group's add is refused while the base settings are locked.
    void add(ColorStripGroup::Kind kind);
    void duplicate(const ColorStrip& strip);
    /// A base strip is removed only while the base settings may be edited at the moment of the request.
    void remove(ColorStripGroup::Kind kind, const ColorStrip& strip);

    /// Sent on the theme's will-change (a list or the lock is about to change): a view schedules one rebuild.
    Platform::PassthroughSubject<void> willChange;

private:
    std::shared_ptr<ZelvoTheme> theme_;
    Platform::AnyCancellable themeSub_;
};

}
