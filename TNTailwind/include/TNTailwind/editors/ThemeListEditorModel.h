#pragma once
// The toolkit-free model of the theme's length-scale panes (spacing steps, border widths, border radii): the
// rows a pane shows and the actions its controls run, by item id. It reads the theme anew on every call and
// keeps no item data of its own.

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

class ZelvoTheme;

enum class ThemeListMember { spacing, borderWidth, borderRadius };

/// The texts and capabilities that differ between the three members.
struct ThemeListMemberTexts {
    std::string customTitle;
    std::string customDescription;
    std::string themeTitle;
    std::string themeDescription;
};

/// One row of a pane. A custom item is always an item row; a base item is an item row only while base editing
/// is on in a member that has it, otherwise a theme row (read only, overridable).
struct ThemeListRow {
    enum class Kind { item, theme };
    enum class Section { custom, base };

    std::string id;
    std::string name;
    Kind kind = Kind::item;
    Section section = Section::custom;
    double remValue = 0;
    /// The value with two decimals, as the rem field and the theme row show it.
    std::string remText;
    /// "<pixels>px".
    std::string pixelText;
    /// The pixel width of the gauge bar.
    std::int64_t gaugeValue = 0;
    /// A base item whose name a custom item carries exactly (theme rows only).
    bool overridden = false;

    friend bool operator==(const ThemeListRow&, const ThemeListRow&) = default;
};

class ThemeListEditorModel {
public:
    static constexpr double remMinimum = 0.06;
    static constexpr double remMaximum = 36.0;
    static constexpr double remStep = 0.1;

    ThemeListEditorModel(std::shared_ptr<ZelvoTheme> theme, ThemeListMember member);
    ~ThemeListEditorModel();
    ThemeListEditorModel(const ThemeListEditorModel&) = delete;
    ThemeListEditorModel& operator=(const ThemeListEditorModel&) = delete;

    ThemeListMember member() const { return member_; }
    const ThemeListMemberTexts& texts() const;
    const std::shared_ptr<ZelvoTheme>& theme() const { return theme_; }

    /// Whether the member can edit its base list at all (border widths and radii).
    bool hasBaseEditing() const;
    /// Base editing is on now: the member has it and the theme allows it. The theme header then offers adding
    /// and the base items are item rows.
    bool baseEditingActive() const;

    std::vector<ThemeListRow> customRows() const;
    std::vector<ThemeListRow> baseRows() const;
    /// The row of that id as it is now (custom list first), or nothing.
    std::optional<ThemeListRow> row(std::string_view id) const;

    // Actions. Each writes straight into the theme or the item; an unknown id does nothing.

    void addCustomItem();
    /// Only while base editing is active; otherwise nothing.
    void addBaseItem();
    /// A copy named "<name>-copy" appended to the custom list (also for a base item).
    void duplicate(std::string_view id);
    /// A copy keeping the name appended to the custom list.
    void override(std::string_view id);
    /// A custom item leaves the custom list; a base item leaves the base list while base editing is active.
    void remove(std::string_view id);
    void setName(std::string_view id, std::string name);
    /// The text read by readRemText().
    void setRemText(std::string_view id, std::string_view text);
    /// A value from the stepper or the slider: kept within remMinimum...remMaximum.
    void setRemValue(std::string_view id, double value);
    /// One stepper press (+1 or -1 steps) from the item's value, kept in range.
    void stepRem(std::string_view id, int steps);

    /// One decimal number spanning the whole text, read without the locale (a comma is no decimal point);
    /// a text that does not read, or reads as infinite or not a number, gives 1.0.
    static double readRemText(std::string_view text);
    /// "%0.2f" without the locale.
    static std::string dp2(double value);

    /// Sent after the will-change of the theme or of any item of both lists (so before the change is stored):
    /// a pane schedules one refresh for the next turn of its event loop. The subscriptions follow the lists
    /// as they are when the theme announces a change.
    Platform::PassthroughSubject<void> willChange;

    /// The member's operations over its own item type (defined with the model).
    struct Access;

private:
    void follow();

    std::shared_ptr<ZelvoTheme> theme_;
    ThemeListMember member_;
    std::unique_ptr<Access> access_;
    Platform::AnyCancellable themeSub_;
    std::vector<Platform::AnyCancellable> itemSubs_;
    bool followPending_ = false;
};

}
