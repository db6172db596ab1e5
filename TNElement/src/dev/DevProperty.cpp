/*
 * Turns a properties document into typed records and back. Properties::read descends through
 * groups to properties, whose kind objects become optional records, with shorthand keys folded
 * into the list forms. The records keep the JSON they came from, and writing starts from it, so
 * keys that are not understood survive a round trip. The document level is strict about "groups",
 * while a property drops most parts it cannot read. The Proxy adapters at the end expose the
 * finished records through the element protocols.
 */
#include "TNElement/DevProperties.h"

#include "TNElement/DevPropertyKindProxies.h"
#include "TNElement/Enable.h"
#include "dev/DevReading.h"

#include <Platform/CodingError.h>
#include <Platform/UUID.h>
#include <TNZelvoIL/Context.h>

namespace TNElement {

using Dev::SourceJSON;
using namespace Dev::detail;

// Strict where Property::read is lenient: a wrong type in one field fails the whole record, and
// tryRead then leaves the property without its "ai" part.
AIPropertyMetadata AIPropertyMetadata::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    AIPropertyMetadata record;
    record.source = source;
    record.name = strictText(object, "name");
    record.description = strictText(object, "description");
    if (const JSON* values = member(object, "values")) {
        if (!values->is_array())
            failType("values", "Array", *values);
        std::vector<std::string> texts;
        for (const auto& value : *values) {
            if (!value.is_string())
                failType("values", "String", value);
            texts.push_back(value.get<std::string>());
        }
        // Assigned only when the key is present, so an absent list and an empty one stay distinct;
        // written() puts an empty list back as an empty array.
        record.values = std::move(texts);
    }
    record.visible = strictText(object, "visible");
    record.exclude = strictBool(object, "exclude");
    record.reason = strictText(object, "reason");
    return record;
}

JSON AIPropertyMetadata::written() const
{
    // Begins with the source's own keys, so those this record does not know are carried along.
    JSON out = base(source);
    put(out, "name", name);
    put(out, "description", description);
    if (values)
        out["values"] = *values;
    put(out, "visible", visible);
    put(out, "exclude", exclude);
    put(out, "reason", reason);
    return out;
}

}

namespace TNElement::Dev {

using Platform::DecodingError;
using TNZelvoIL::ContextValue;

namespace {

// A missing key and a record that does not decode both give no value, which lets a property load
// with the kinds that did read. Only DecodingError is absorbed; other exceptions pass through.
template <typename Record>
std::optional<Record> tryRead(const SourceJSON& owner, const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return std::nullopt;
    try {
        return Record::read(childSource(owner, *value));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Null stands for "no condition", which the proxy treats as enabled or visible. A condition that
// cannot be decoded therefore does not disable or hide the property.
std::shared_ptr<const Enable> tryCondition(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return nullptr;
    try {
        return Enable::decode(Platform::Decoder(*value));
    } catch (const DecodingError&) {
        return nullptr;
    }
}

JSON conditionJSON(const Enable& condition)
{
    JSON out;
    Platform::Encoder encoder(out);
    condition.encode(encoder);
    return out;
}

// For kinds that hold a single property name. The list kinds (buttons, colors, inputs, numbers) go
// through renameItems instead.
template <typename Record>
void rename(std::optional<Record>& record, const std::string& name)
{
    if (record)
        record->propertyName = name;
}

// The kind keys a primary key replaces when a changed property is written.
struct AliasKeys {
    const char* primary;
    // Unused slots are null and are skipped by the loop in Property::written.
    const char* aliases[2];
};
// Aliases have to go when the primary key is written, because some of them win on reading: a
// leftover "button" would replace the new "buttons" list the next time the property is loaded.
// This table has to match the keys Property::read accepts.
constexpr AliasKeys aliasKeys[] {
    { "buttons", { "button", "switch" } },
    { "colors", { "color", nullptr } },
    { "inputs", { "text", "input" } },
    { "resource", { "image", nullptr } },
    { "multi", { "textArea", nullptr } },
    { "numbers", { "number", nullptr } },
};

}

// Fills the record in three stages: the general fields, then each kind, then the property name and
// the responsive flag, which depend on the kinds already being there. Several kinds may be set at
// once; valuesProvider decides which one counts for defaults.
Property Property::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Property record;
    record.source = source;
    record.title = lenientText(object, "title");
    // "id" comes first and "property" is the fallback. The name is needed early, since the
    // single-item kinds below copy it into customProperty.
    record.property = lenientText(object, "id");
    if (!record.property)
        record.property = lenientText(object, "property");
    // Anything but a JSON boolean is ignored, so "responsive": 1 leaves the record's initial
    // value.
    if (const JSON* responsive = member(object, "responsive"); responsive && responsive->is_boolean())
        record.responsive = responsive->get<bool>();
    record.format = lenientText(object, "format");
    record.enable = tryCondition(object, "enable");
    record.visible = tryCondition(object, "visible");
    record.ai = tryRead<AIPropertyMetadata>(source, object, "ai");

    record.buttons = tryRead<Buttons>(source, object, "buttons");
    // The later form wins: a readable "button" replaces the "buttons" list, and a readable
    // "switch" replaces both. Each becomes a list of one, so code further on handles a single
    // shape.
    if (auto button = tryRead<Button>(source, object, "button")) {
        Buttons single;
        // Copied before the button is moved into the list.
        single.style = button->style;
        button->customProperty = record.property;
        single.items = std::vector<Button> { std::move(*button) };
        record.buttons = std::move(single);
    }
    if (auto button = tryRead<Button>(source, object, "switch")) {
        // The style is forced whatever the object says. The true and false values are filled in
        // only where missing, so a switch that defines just its true value keeps it and gets plain
        // false for the other.
        button->style = TNElementPropertyButtonStyle::switch_;
        if (!button->trueValue)
            button->trueValue = TNZelvoIL::TNElementValue::true_();
        if (!button->falseValue)
            button->falseValue = TNZelvoIL::TNElementValue::false_();
        button->customProperty = record.property;
        Buttons single;
        single.style = TNElementPropertyButtonStyle::switch_;
        single.items = std::vector<Button> { std::move(*button) };
        record.buttons = std::move(single);
    }

    record.colors = tryRead<Colors>(source, object, "colors");
    // As with buttons, a readable "color" replaces a "colors" list and becomes a list of one.
    if (auto color = tryRead<Color>(source, object, "color")) {
        Colors single;
        single.items = std::vector<Color> { std::move(*color) };
        record.colors = std::move(single);
    }

    record.collection = tryRead<Collection>(source, object, "collection");
    record.date = tryRead<Date>(source, object, "date");
    // Divider and heading are read without tryRead, so an error thrown by their readers is not
    // absorbed here.
    if (const JSON* divider = member(object, "divider"))
        record.divider = Divider::read(childSource(source, *divider));
    if (const JSON* heading = member(object, "heading"))
        record.heading = Heading::read(childSource(source, *heading));
    record.information = tryRead<Information>(source, object, "information");

    record.inputs = tryRead<Inputs>(source, object, "inputs");
    // "text" is tried first; "input" is consulted only when "text" is absent or does not decode.
    // Whichever reads replaces an "inputs" list.
    auto input = tryRead<Input>(source, object, "text");
    if (!input)
        input = tryRead<Input>(source, object, "input");
    if (input) {
        input->customProperty = record.property;
        Inputs single;
        single.items = std::vector<Input> { std::move(*input) };
        record.inputs = std::move(single);
    }

    // Here the primary key wins and the alias "image" is only a fallback.
    record.resource = tryRead<Resource>(source, object, "resource");
    if (!record.resource)
        record.resource = tryRead<Resource>(source, object, "image");
    record.link = tryRead<Link>(source, object, "link");
    // The alias "textArea" wins over the primary "multi", the reverse of "resource" and "image".
    // When both are present and readable, "multi" is ignored.
    record.multi = tryRead<Multi>(source, object, "textArea");
    if (!record.multi)
        record.multi = tryRead<Multi>(source, object, "multi");

    record.numbers = tryRead<Numbers>(source, object, "numbers");
    // A readable "number" replaces the "numbers" list, taking the property's name as its own.
    if (auto number = tryRead<Number>(source, object, "number")) {
        number->customProperty = record.property;
        Numbers single;
        single.items = std::vector<Number> { std::move(*number) };
        record.numbers = std::move(single);
    }

    record.segmented = tryRead<Segmented>(source, object, "segmented");
    record.select = tryRead<Select>(source, object, "select");
    record.slider = tryRead<Slider>(source, object, "slider");
    record.themeColor = tryRead<ThemeColor>(source, object, "themeColor");
    record.themeFont = tryRead<ThemeFont>(source, object, "themeFont");
    record.themeTextStyle = tryRead<ThemeTextStyle>(source, object, "themeTextStyle");
    record.themeTypography = tryRead<ThemeTypography>(source, object, "themeTypography");
    record.themeSpacing = tryRead<ThemeSpacing>(source, object, "themeSpacing");
    record.themeShadow = tryRead<ThemeShadow>(source, object, "themeShadow");
    record.themeBorderWidth = tryRead<ThemeBorderWidth>(source, object, "themeBorderWidth");
    record.themeBorderRadius = tryRead<ThemeBorderRadius>(source, object, "themeBorderRadius");

    // Done after all kinds are read, so that whichever form supplied a record, its values are
    // stored under the property's name. Without a name the records keep what their own readers
    // set.
    if (record.property) {
        const std::string& name = *record.property;
        if (record.buttons)
            record.buttons->renameItems(name);
        if (record.colors)
            record.colors->renameItems(name);
        if (record.inputs)
            record.inputs->renameItems(name);
        if (record.numbers)
            record.numbers->renameItems(name);
        rename(record.resource, name);
        rename(record.link, name);
        rename(record.multi, name);
        rename(record.segmented, name);
        rename(record.select, name);
        rename(record.slider, name);
        rename(record.themeColor, name);
        rename(record.themeFont, name);
        rename(record.themeTextStyle, name);
        rename(record.themeTypography, name);
        rename(record.themeSpacing, name);
        rename(record.themeShadow, name);
        rename(record.themeBorderWidth, name);
        rename(record.themeBorderRadius, name);
    }

    // Must follow the kinds, since it asks the one that valuesProvider selects. A kind without
    // responsive support overrides "responsive": true from the JSON.
    if (const auto* provider = record.valuesProvider(); provider && !provider->supportsResponsive())
        record.responsive = false;
    return record;
}

namespace {

// Every understood field under its primary key, as the property would be written afresh (kind objects
// still carry their own unknown keys).
JSON understoodKeys(const Property& property)
{
    JSON out = JSON::object();
    put(out, "title", property.title);
    put(out, "id", property.property);
    // Written in every case, unlike the optional fields, which leave no key when empty.
    out["responsive"] = property.responsive;
    put(out, "format", property.format);
    if (property.enable)
        out["enable"] = conditionJSON(*property.enable);
    if (property.visible)
        out["visible"] = conditionJSON(*property.visible);
    if (property.ai)
        out["ai"] = property.ai->written();
    // Adds a kind only when its record is set, always under the primary key: a list that came from
    // "color" appears as "colors".
    auto kind = [&](const char* key, const auto& record) {
        if (record)
            out[key] = record->written();
    };
    kind("buttons", property.buttons);
    kind("colors", property.colors);
    kind("collection", property.collection);
    kind("date", property.date);
    kind("divider", property.divider);
    kind("heading", property.heading);
    kind("information", property.information);
    kind("inputs", property.inputs);
    kind("resource", property.resource);
    kind("link", property.link);
    kind("multi", property.multi);
    kind("numbers", property.numbers);
    kind("segmented", property.segmented);
    kind("select", property.select);
    kind("slider", property.slider);
    kind("themeColor", property.themeColor);
    kind("themeFont", property.themeFont);
    kind("themeTextStyle", property.themeTextStyle);
    kind("themeTypography", property.themeTypography);
    kind("themeSpacing", property.themeSpacing);
    kind("themeShadow", property.themeShadow);
    kind("themeBorderWidth", property.themeBorderWidth);
    kind("themeBorderRadius", property.themeBorderRadius);
    return out;
}

}

// Detects a change by reading the source again and comparing both results under primary keys. An
// untouched property read from "color" is returned with "color" in place; after a change to its
// title, it is written with a "colors" list and "color" is removed. Property::read must therefore
// give equal results for equal JSON, or unchanged properties would be rewritten.
JSON Property::written() const
{
    JSON understood = understoodKeys(*this);
    // Unchanged since reading: the JSON it came from says it best, down to alias keys and key order.
    if (source && source->is_object() && understoodKeys(Property::read(source)) == understood)
        return *source;
    JSON out = base(source);
    for (const auto& keys : aliasKeys) {
        // Aliases are dropped only when their primary key is about to be written. An alias that
        // could not be read has no such replacement and stays as it was.
        if (!understood.contains(keys.primary))
            continue;
        for (const char* alias : keys.aliases) {
            if (alias)
                out.erase(alias);
        }
    }
    // Runs last, so understood values replace source keys of the same name while the remaining
    // keys stay.
    for (auto& [key, value] : understood.items())
        out[key] = value;
    return out;
}

// Selects the first set kind in the order of the argument list below, or null when there is none.
// The pointer refers to a record inside this property, so it is valid only while the property
// lives and that record is not replaced.
const TNElementV1DevPropertyValues* Property::valuesProvider() const
{
    // The fold runs left to right, and once something is found it is kept: with both buttons and a
    // slider set, the buttons are returned.
    auto first = [](const auto&... records) -> const TNElementV1DevPropertyValues* {
        const TNElementV1DevPropertyValues* found = nullptr;
        ((found = found ? found : (records ? static_cast<const TNElementV1DevPropertyValues*>(&*records) : nullptr)), ...);
        return found;
    };
    return first(buttons, collection, colors, date, detail, divider, heading, information, inputs, link, multi, numbers, resource, segmented, select,
        slider, themeColor, themeFont, themeTextStyle, themeTypography, themeSpacing, themeShadow, themeBorderWidth, themeBorderRadius);
}

// Has an order of its own. With both colors and a collection set, this answers "colors", while
// valuesProvider returns the collection. Divider, heading, information and detail have no name
// here and give "none" when nothing else is set.
std::string_view Property::kindName() const
{
    if (buttons)
        return "buttons";
    if (colors)
        return "colors";
    if (date)
        return "date";
    if (link)
        return "link";
    if (resource)
        return "resource";
    if (inputs)
        return "inputs";
    if (multi)
        return "multi";
    if (numbers)
        return "numbers";
    if (segmented)
        return "segmented";
    if (select)
        return "select";
    if (slider)
        return "slider";
    if (themeColor)
        return "themeColor";
    if (themeFont)
        return "themeFont";
    if (themeTextStyle)
        return "themeTextStyle";
    if (themeTypography)
        return "themeTypography";
    if (themeSpacing)
        return "themeSpacing";
    if (themeShadow)
        return "themeShadow";
    if (themeBorderWidth)
        return "themeBorderWidth";
    if (themeBorderRadius)
        return "themeBorderRadius";
    if (collection)
        return "collection";
    return "none";
}

// A property without a kind contributes nothing. The conversion follows what the kind supports,
// not the property's own responsive flag.
DefaultValues Property::defaultValues() const
{
    const auto* provider = valuesProvider();
    if (!provider)
        return {};
    return provider->defaultValues(provider->supportsResponsive() ? ContextValue::Conversion::responsive : ContextValue::Conversion::plain);
}

// Groups and the document.

namespace {

// An empty array passes, so an empty property list counts as read and not as malformed.
bool isArrayOfObjects(const JSON& value)
{
    if (!value.is_array())
        return false;
    for (const auto& item : value) {
        if (!item.is_object())
            return false;
    }
    return true;
}

}

PropertyGroup PropertyGroup::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    PropertyGroup group;
    group.source = source;
    // A group without a readable title gets the first eight characters of a random UUID. It
    // differs on each read of the same JSON, and written() stores it like any other title.
    if (auto title = lenientText(object, "title"))
        group.title = std::move(*title);
    else
        group.title = Platform::UUID::random().uuidString().substr(0, 8);
    group.icon = lenientText(object, "icon").value_or("");
    // The list reads as one value: one element that is no object leaves the group without properties.
    if (const JSON* properties = member(object, "properties"); properties && isArrayOfObjects(*properties)) {
        // Reserving is only to avoid regrowth; each property gets its own child source, which is
        // what lets it be written back unchanged later.
        group.properties.reserve(properties->size());
        for (const auto& property : *properties)
            group.properties.push_back(Property::read(childSource(source, property)));
    }
    return group;
}

// Title and icon are written even if the source had neither, so a group read without an icon gains
// an empty one.
JSON PropertyGroup::written() const
{
    JSON out = base(source);
    out["title"] = title;
    out["icon"] = icon;
    // Covers a list such as [1] that left the group empty on reading. It is preserved only while
    // no properties have been added; the first added one makes the new list replace it.
    const JSON* unread = source && source->is_object() ? member(*source, "properties") : nullptr;
    if (unread && !isArrayOfObjects(*unread) && properties.empty())
        return out; // what did not read is written back as it was
    JSON list = JSON::array();
    for (const auto& property : properties)
        list.push_back(property.written());
    out["properties"] = std::move(list);
    return out;
}

// The strict level: "groups" must exist, be an array and hold only objects, or the whole document
// fails. An empty array is valid and gives a document without groups.
Properties Properties::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    auto found = object.find("groups");
    if (found == object.end())
        throw DecodingError(DecodingError::Kind::keyNotFound, { Platform::CodingKey::key("groups") }, "No value associated with key \"groups\".");
    if (!found->is_array())
        failType("groups", "Array", *found);
    Properties document;
    document.source = source;
    document.groups.reserve(found->size());
    // Tracked for the error path: in [{}, 5] the second element is reported at groups, index 1.
    std::size_t index = 0;
    for (const auto& group : *found) {
        if (!group.is_object())
            throw DecodingError(DecodingError::Kind::typeMismatch, { Platform::CodingKey::key("groups"), Platform::CodingKey::index(index) },
                "Expected Object but found " + std::string(Platform::detail::jsonKindName(group)));
        document.groups.push_back(PropertyGroup::read(childSource(source, group)));
        ++index;
    }
    return document;
}

// Copies the JSON into shared, constant storage that the document keeps as its source, so later
// changes to the caller's value do not reach it.
Properties Properties::read(const JSON& json)
{
    return read(std::make_shared<const JSON>(json));
}

Properties Properties::read(std::string_view text)
{
    // The shared parser bounds the nesting depth, so hostile text cannot exhaust the stack.
    return read(std::make_shared<const JSON>(Platform::parseJSON(text)));
}

// Keys beside "groups" come through from the source. The list itself is rebuilt from the records,
// so groups added, removed or reordered in memory show up in the output.
JSON Properties::written() const
{
    JSON out = base(source);
    JSON list = JSON::array();
    for (const auto& group : groups)
        list.push_back(group.written());
    out["groups"] = std::move(list);
    return out;
}

Platform::Data Properties::prettyData() const
{
    // Indents by two spaces and leaves non-ASCII characters unescaped. The replace handler
    // substitutes invalid UTF-8 with the replacement character, where the default handler would
    // throw.
    std::string text = written().dump(2, ' ', false, JSON::error_handler_t::replace);
    return Platform::Data(text.begin(), text.end());
}

// Merges in document order and the last one wins: if two properties supply the same name, the
// value from the later group or property remains.
std::shared_ptr<TNZelvoIL::Context> Properties::defaultValues() const
{
    TNZelvoIL::Context::Values values;
    for (const auto& group : groups) {
        for (const auto& property : group.properties) {
            for (auto& [name, value] : property.defaultValues())
                values.insert_or_assign(name, std::move(value));
        }
    }
    return TNZelvoIL::Context::make(std::move(values));
}

// Adapters.

std::vector<std::shared_ptr<const TNElementPropertyProtocol>> PropertyGroup::Proxy::properties() const
{
    // New adapters are created on each call, so pointers from separate calls are not the same
    // objects.
    std::vector<std::shared_ptr<const TNElementPropertyProtocol>> list;
    list.reserve(group.properties.size());
    for (const auto& property : group.properties)
        list.push_back(std::make_shared<const Property::Proxy>(property));
    return list;
}

// Same merge as in Properties::defaultValues, limited to this group: a later property replaces an
// earlier value of the same name.
std::map<std::string, ContextValue> PropertyGroup::Proxy::defaultValues() const
{
    std::map<std::string, ContextValue> values;
    for (const auto& property : group.properties) {
        for (auto& [name, value] : property.defaultValues())
            values.insert_or_assign(name, std::move(value));
    }
    return values;
}

// The names the enable condition refers to; an empty list when there is no condition.
std::vector<std::string> Property::Proxy::enablePropertyNames() const
{
    return property.enable ? property.enable->propertyNames : std::vector<std::string>();
}

// Without a condition the answer is true and neither the context nor the prefixes are consulted.
bool Property::Proxy::isEnabled(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const
{
    return !property.enable || property.enable->evaluate(context, prefixes);
}

std::vector<std::string> Property::Proxy::visiblePropertyNames() const
{
    return property.visible ? property.visible->propertyNames : std::vector<std::string>();
}

// Follows the same rule as isEnabled: a missing condition means visible.
bool Property::Proxy::isVisible(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const
{
    return !property.visible || property.visible->evaluate(context, prefixes);
}

namespace {

// An unset record becomes a null pointer, so callers have to test the result before using it. A
// set one gets a new proxy on each call.
template <typename Record>
auto proxyOf(const std::optional<Record>& record) -> std::shared_ptr<const typename Record::Proxy>
{
    if (!record)
        return nullptr;
    return std::make_shared<const typename Record::Proxy>(*record);
}

}

// These accessors each look at their own record only. More than one can be non-null for the same
// property, because reading does not make the kinds exclusive.
std::shared_ptr<const TNElementPropertyButtonsProtocol> Property::Proxy::buttons() const { return proxyOf(property.buttons); }
std::shared_ptr<const TNElementPropertyColorsProtocol> Property::Proxy::colors() const { return proxyOf(property.colors); }
std::shared_ptr<const TNElementPropertyCollectionProtocol> Property::Proxy::collection() const { return proxyOf(property.collection); }
std::shared_ptr<const TNElementPropertyDateProtocol> Property::Proxy::date() const { return proxyOf(property.date); }
std::shared_ptr<const TNElementPropertyDetailProtocol> Property::Proxy::detail() const { return proxyOf(property.detail); }
std::shared_ptr<const TNElementPropertyDividerProtocol> Property::Proxy::divider() const { return proxyOf(property.divider); }
std::shared_ptr<const TNElementPropertyHeadingProtocol> Property::Proxy::heading() const { return proxyOf(property.heading); }
std::shared_ptr<const TNElementPropertyResourceProtocol> Property::Proxy::resource() const { return proxyOf(property.resource); }
std::shared_ptr<const TNElementPropertyInformationProtocol> Property::Proxy::information() const { return proxyOf(property.information); }
std::shared_ptr<const TNElementPropertyInputsProtocol> Property::Proxy::inputs() const { return proxyOf(property.inputs); }
std::shared_ptr<const TNElementPropertyLinkProtocol> Property::Proxy::link() const { return proxyOf(property.link); }
std::shared_ptr<const TNElementPropertyMultiProtocol> Property::Proxy::multi() const { return proxyOf(property.multi); }
std::shared_ptr<const TNElementPropertyNumbersProtocol> Property::Proxy::numbers() const { return proxyOf(property.numbers); }
std::shared_ptr<const TNElementPropertySliderProtocol> Property::Proxy::slider() const { return proxyOf(property.slider); }
std::shared_ptr<const TNElementPropertySegmentedProtocol> Property::Proxy::segmented() const { return proxyOf(property.segmented); }
std::shared_ptr<const TNElementPropertySelectProtocol> Property::Proxy::select() const { return proxyOf(property.select); }
std::shared_ptr<const TNElementPropertyThemeColorProtocol> Property::Proxy::themeColor() const { return proxyOf(property.themeColor); }
std::shared_ptr<const TNElementPropertyThemeFontProtocol> Property::Proxy::themeFont() const { return proxyOf(property.themeFont); }
std::shared_ptr<const TNElementPropertyThemeTextStyleProtocol> Property::Proxy::themeTextStyle() const { return proxyOf(property.themeTextStyle); }
std::shared_ptr<const TNElementPropertyThemeTypographyProtocol> Property::Proxy::themeTypography() const { return proxyOf(property.themeTypography); }
std::shared_ptr<const TNElementPropertyThemeSpacingProtocol> Property::Proxy::themeSpacing() const { return proxyOf(property.themeSpacing); }
std::shared_ptr<const TNElementPropertyThemeShadowProtocol> Property::Proxy::themeShadow() const { return proxyOf(property.themeShadow); }
std::shared_ptr<const TNElementPropertyThemeBorderWidthProtocol> Property::Proxy::themeBorderWidth() const { return proxyOf(property.themeBorderWidth); }
std::shared_ptr<const TNElementPropertyThemeBorderRadiusProtocol> Property::Proxy::themeBorderRadius() const { return proxyOf(property.themeBorderRadius); }

}
