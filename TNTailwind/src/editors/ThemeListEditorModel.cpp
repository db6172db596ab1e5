/*
 * Drives one list editor for spacings, border widths or border radii, showing custom and theme
 * items as rows and applying edits by item id. The member chosen at construction selects a table
 * of theme member pointers, and a typed adapter uses that table behind an untyped interface, so
 * the model's own code is the same for all three. Change notices from the theme and from single
 * items are passed on through willChange. Item subscriptions are renewed lazily, at the next read
 * of the rows after a theme notice.
 */
#include "TNTailwind/editors/ThemeListEditorModel.h"

#include "TNTailwind/ZelvoTheme.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace TNTailwind {

namespace {

template <class T>
using List = ZelvoTheme::List<T>;

const ThemeListMemberTexts spacingTexts {
    "Custom Spacing",
    "Create customized spacing in Tailwind CSS for more specific and flexible design layouts.",
    "Theme Spacing",
    "Standard spacing inherited from the theme.",
};
const ThemeListMemberTexts borderWidthTexts {
    "Custom Border Width",
    "Create customized border widths for more specific and flexible design details.",
    "Theme Border Width",
    "Standard border widths inherited from the theme.",
};
const ThemeListMemberTexts borderRadiusTexts {
    "Custom Border Radius",
    "Define personalized border-radius values to achieve more precise and adaptable curvature for your design elements.",
    "Theme Border Radius",
    "Standard border radii inherited from the theme.",
};

// What a member calls on the theme, by kind of item.
template <class T>
struct Operations {
    // Both lists are reached by pointer to member, so one adapter can read either through the same
    // expression.
    ItemField<List<T>> ZelvoTheme::*custom;
    ItemField<List<T>> ZelvoTheme::*base;
    void (ZelvoTheme::*addNew)();
    void (ZelvoTheme::*addBase)(); // null without base editing
    void (ZelvoTheme::*insert)(std::shared_ptr<T>);
    void (ZelvoTheme::*remove)(const T&);
    void (ZelvoTheme::*removeBase)(const T&); // null without base editing
    // Used to mark a locked theme row as overridden.
    bool (ZelvoTheme::*nameExists)(const T&) const;
};

// The casts pick one overload each, since addSpacing exists both without arguments and with an
// item. The two null entries are what make hasBaseEditing false for spacings.
const Operations<Spacing> spacingOperations {
    &ZelvoTheme::spacings, &ZelvoTheme::baseSpacings,
    static_cast<void (ZelvoTheme::*)()>(&ZelvoTheme::addSpacing), nullptr,
    static_cast<void (ZelvoTheme::*)(std::shared_ptr<Spacing>)>(&ZelvoTheme::addSpacing),
    &ZelvoTheme::removeSpacing, nullptr, &ZelvoTheme::spacingNameExists,
};
const Operations<BorderWidth> borderWidthOperations {
    &ZelvoTheme::borderWidths, &ZelvoTheme::baseBorderWidths,
    static_cast<void (ZelvoTheme::*)()>(&ZelvoTheme::addBorderWidth), &ZelvoTheme::addBaseBorderWidth,
    static_cast<void (ZelvoTheme::*)(std::shared_ptr<BorderWidth>)>(&ZelvoTheme::addBorderWidth),
    &ZelvoTheme::removeBorderWidth, &ZelvoTheme::removeBaseBorderWidth, &ZelvoTheme::borderWidthNameExists,
};
const Operations<BorderRadius> borderRadiusOperations {
    &ZelvoTheme::borderRadii, &ZelvoTheme::baseBorderRadii,
    static_cast<void (ZelvoTheme::*)()>(&ZelvoTheme::addBorderRadius), &ZelvoTheme::addBaseBorderRadius,
    static_cast<void (ZelvoTheme::*)(std::shared_ptr<BorderRadius>)>(&ZelvoTheme::addBorderRadius),
    &ZelvoTheme::removeBorderRadius, &ZelvoTheme::removeBaseBorderRadius, &ZelvoTheme::borderRadiusNameExists,
};

// NaN is handled first because std::clamp would return it unchanged: its comparisons with both
// limits are false. Infinities need no such care and end at the nearer limit.
double clampedRem(double value)
{
    if (std::isnan(value))
        return ThemeListEditorModel::remMinimum;
    return std::clamp(value, ThemeListEditorModel::remMinimum, ThemeListEditorModel::remMaximum);
}

}

// The member's operations over its own item type, behind one interface.
struct ThemeListEditorModel::Access {
    virtual ~Access() = default;
    virtual bool hasBaseEditing() const = 0;
    virtual void rows(const ZelvoTheme& theme, ThemeListRow::Section section, bool baseItems, std::vector<ThemeListRow>& out) const = 0;
    virtual void addNew(ZelvoTheme& theme) const = 0;
    virtual void addBase(ZelvoTheme& theme) const = 0;
    virtual void copy(ZelvoTheme& theme, std::string_view id, bool keepName) const = 0;
    // baseToo permits removal from the base list; without it, an id found only there is left
    // alone.
    virtual void remove(ZelvoTheme& theme, std::string_view id, bool baseToo) const = 0;
    virtual void setName(ZelvoTheme& theme, std::string_view id, std::string name) const = 0;
    virtual std::optional<double> remValue(const ZelvoTheme& theme, std::string_view id) const = 0;
    virtual void setRem(ZelvoTheme& theme, std::string_view id, double value) const = 0;
    virtual void follow(const ZelvoTheme& theme, std::function<void()> changed, std::vector<Platform::AnyCancellable>& subs) const = 0;
};

namespace {

template <class T>
struct AccessOf final : ThemeListEditorModel::Access {
    // A reference is enough because the tables are constants that live as long as the program.
    const Operations<T>& ops;
    explicit AccessOf(const Operations<T>& operations) : ops(operations) { }

    // The item of that id, custom list first.
    std::pair<std::shared_ptr<T>, bool> find(const ZelvoTheme& theme, std::string_view id) const
    {
        // The flag in the result is true when the item came from the base list, which remove needs
        // to choose the right theme call.
        for (const auto& item : (theme.*ops.custom).value())
            if (item->id == id)
                return { item, false };
        for (const auto& item : (theme.*ops.base).value())
            if (item->id == id)
                return { item, true };
        return { nullptr, false };
    }

    bool hasBaseEditing() const override { return ops.addBase != nullptr; }

    void rows(const ZelvoTheme& theme, ThemeListRow::Section section, bool baseItems, std::vector<ThemeListRow>& out) const override
    {
        bool custom = section == ThemeListRow::Section::custom;
        const auto list = (theme.*(custom ? ops.custom : ops.base)).value();
        out.reserve(list.size());
        for (const auto& item : list) {
            ThemeListRow row;
            row.id = item->id;
            row.name = item->name.value();
            row.section = section;
            // A theme row counts as an ordinary item while base editing is active and as a theme
            // row otherwise. Custom rows are items in either case.
            row.kind = custom || baseItems ? ThemeListRow::Kind::item : ThemeListRow::Kind::theme;
            row.remValue = item->remValue.value();
            row.remText = ThemeListEditorModel::dp2(row.remValue);
            row.gaugeValue = item->pixelValue();
            row.pixelText = std::to_string(row.gaugeValue) + "px";
            // The name check runs only for locked theme rows, so rows that can be edited in place
            // are never marked as overridden.
            row.overridden = row.kind == ThemeListRow::Kind::theme && (theme.*ops.nameExists)(*item);
            out.push_back(std::move(row));
        }
    }

    void addNew(ZelvoTheme& theme) const override { (theme.*ops.addNew)(); }
    void addBase(ZelvoTheme& theme) const override
    {
        if (ops.addBase)
            (theme.*ops.addBase)();
    }

    // Serves both duplicate and override. From an item named "wide", duplicating gives "wide-copy"
    // and overriding gives "wide". Either way the copy goes to the custom list, even when the
    // source is a theme item.
    void copy(ZelvoTheme& theme, std::string_view id, bool keepName) const override
    {
        auto [item, base] = find(theme, id);
        if (!item)
            return;
        auto copy = std::make_shared<T>(*item, RetainingName::no);
        copy->name = keepName ? item->name.value() : item->name.value() + "-copy";
        (theme.*ops.insert)(std::move(copy));
    }

    void remove(ZelvoTheme& theme, std::string_view id, bool baseToo) const override
    {
        auto [item, base] = find(theme, id);
        if (!item)
            return;
        // A base item needs both the caller's permission and a base remove function; spacings have
        // none, so their theme items stay.
        if (!base)
            (theme.*ops.remove)(*item);
        else if (baseToo && ops.removeBase)
            (theme.*ops.removeBase)(*item);
    }

    void setName(ZelvoTheme& theme, std::string_view id, std::string name) const override
    {
        if (auto item = find(theme, id).first)
            item->name = std::move(name);
    }

    std::optional<double> remValue(const ZelvoTheme& theme, std::string_view id) const override
    {
        if (auto item = find(theme, id).first)
            return item->remValue.value();
        return std::nullopt;
    }

    // Stores the number as given; any limiting is up to the caller. An unknown id is ignored.
    void setRem(ZelvoTheme& theme, std::string_view id, double value) const override
    {
        if (auto item = find(theme, id).first)
            item->remValue = value;
    }

    void follow(const ZelvoTheme& theme, std::function<void()> changed, std::vector<Platform::AnyCancellable>& subs) const override
    {
        // Subscribes to the items present now. Items added later are not covered until the model
        // follows again.
        for (auto field : { ops.custom, ops.base })
            for (const auto& item : (theme.*field).value())
                subs.push_back(item->objectWillChange.sink(changed));
    }
};

}

ThemeListEditorModel::ThemeListEditorModel(std::shared_ptr<ZelvoTheme> theme, ThemeListMember member)
    : theme_(std::move(theme))
    , member_(member)
{
    // The adapter must exist before the follow call at the end of the constructor, which uses it.
    switch (member) {
    case ThemeListMember::spacing: access_ = std::make_unique<AccessOf<Spacing>>(spacingOperations); break;
    case ThemeListMember::borderWidth: access_ = std::make_unique<AccessOf<BorderWidth>>(borderWidthOperations); break;
    case ThemeListMember::borderRadius: access_ = std::make_unique<AccessOf<BorderRadius>>(borderRadiusOperations); break;
    }
    // The theme announces every list write and every flag; the item subscriptions are renewed at the next read
    // of the rows, once the new lists are stored.
    themeSub_ = theme_->objectWillChange.sink([this] {
        // Marked before the notice goes out, so that a listener's next read renews the
        // subscriptions. Rows should be read once the change is stored, since an earlier read
        // would clear the mark while the old lists are still in place.
        followPending_ = true;
        willChange.send();
    });
    follow();
}

// Defaulted here rather than in the header because destroying the unique pointer needs the full
// definition of Access, which only this source file has.
ThemeListEditorModel::~ThemeListEditorModel() = default;

void ThemeListEditorModel::follow()
{
    // Old subscriptions are dropped first; otherwise items that stay in the lists would report
    // each change twice.
    itemSubs_.clear();
    access_->follow(*theme_, [this] { willChange.send(); }, itemSubs_);
    followPending_ = false;
}

const ThemeListMemberTexts& ThemeListEditorModel::texts() const
{
    switch (member_) {
    case ThemeListMember::spacing: return spacingTexts;
    case ThemeListMember::borderWidth: return borderWidthTexts;
    case ThemeListMember::borderRadius: return borderRadiusTexts;
    }
    return spacingTexts;
}

bool ThemeListEditorModel::hasBaseEditing() const { return access_->hasBaseEditing(); }
// Two conditions: the kind of item must support base editing at all, and the theme must currently
// allow it. For spacings this stays false whatever the theme's flag says.
bool ThemeListEditorModel::baseEditingActive() const { return hasBaseEditing() && theme_->canEditBaseSettings.value(); }

std::vector<ThemeListRow> ThemeListEditorModel::customRows() const
{
    // Renewing the subscriptions changes the model although the read is const, hence the cast. It
    // alters only bookkeeping, not the rows returned.
    if (followPending_)
        const_cast<ThemeListEditorModel*>(this)->follow();
    std::vector<ThemeListRow> rows;
    access_->rows(*theme_, ThemeListRow::Section::custom, true, rows);
    return rows;
}

std::vector<ThemeListRow> ThemeListEditorModel::baseRows() const
{
    if (followPending_)
        const_cast<ThemeListEditorModel*>(this)->follow();
    std::vector<ThemeListRow> rows;
    access_->rows(*theme_, ThemeListRow::Section::base, baseEditingActive(), rows);
    return rows;
}

// Searches custom rows before theme rows, the same order the adapter uses, so the row shown for an
// id is the item an edit would reach. Each call builds the rows anew and returns a copy.
std::optional<ThemeListRow> ThemeListEditorModel::row(std::string_view id) const
{
    for (auto& row : customRows())
        if (row.id == id)
            return row;
    for (auto& row : baseRows())
        if (row.id == id)
            return row;
    return std::nullopt;
}

void ThemeListEditorModel::addCustomItem() { access_->addNew(*theme_); }

void ThemeListEditorModel::addBaseItem()
{
    if (baseEditingActive())
        access_->addBase(*theme_);
}

void ThemeListEditorModel::duplicate(std::string_view id) { access_->copy(*theme_, id, false); }
void ThemeListEditorModel::override(std::string_view id) { access_->copy(*theme_, id, true); }
void ThemeListEditorModel::remove(std::string_view id) { access_->remove(*theme_, id, baseEditingActive()); }
void ThemeListEditorModel::setName(std::string_view id, std::string name) { access_->setName(*theme_, id, std::move(name)); }
// Typed values are not limited to the rem range, unlike those from setRemValue and stepRem.
void ThemeListEditorModel::setRemText(std::string_view id, std::string_view text) { access_->setRem(*theme_, id, readRemText(text)); }
void ThemeListEditorModel::setRemValue(std::string_view id, double value) { access_->setRem(*theme_, id, clampedRem(value)); }

// Negative steps go down. With a maximum of 10 and a step of 0.25, a stored 12 stepped by -1 is
// first limited to 10 and then becomes 9.75. The outer clamp keeps the result in range too.
void ThemeListEditorModel::stepRem(std::string_view id, int steps)
{
    auto value = access_->remValue(*theme_, id);
    if (!value)
        return;
    // A value outside the range steps from the range's nearer end.
    access_->setRem(*theme_, id, clampedRem(clampedRem(*value) + steps * remStep));
}

// Gives 1.0 for text that is not entirely one finite number. "+1.5" reads as 1.5 and "-2" as -2,
// while "1.5x", " 2" and "inf" all fall back to 1.0.
double ThemeListEditorModel::readRemText(std::string_view text)
{
    if (text.empty())
        return 1.0;
    // from_chars takes no leading "+"; one is allowed in front of a number.
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        // A second sign is refused here because "+-2" would otherwise parse as -2 once the plus is
        // gone.
        if (digits.empty() || digits.front() == '-' || digits.front() == '+')
            return 1.0;
    }
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check rejects trailing characters, and the finite check is needed because from_chars
    // accepts "inf" and "nan" without an error.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return 1.0;
    return value;
}

std::string ThemeListEditorModel::dp2(double value)
{
    // Not printf: a Qt application sets the process locale from the environment, which could print "1,00".
    char buffer[400];
    // The buffer fits any finite double: at most 309 digits before the point, plus a sign, the
    // point and two decimals. No terminating zero is written, so the string's end comes from the
    // returned pointer; 0.5 gives "0.50".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

}
