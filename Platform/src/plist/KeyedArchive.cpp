/*
 * Reads a keyed archive: a property list whose "$objects" array holds the objects and whose "$top"
 * dictionary names the entry points, with UIDs as indices into the array. `read` checks that both
 * are there, `top` gives a first object, and the object's own accessors lead on from it. Nearly
 * all of these steps pass through `resolve`, which follows a UID and turns the "$null" placeholder
 * into an absent value.
 */
#include "Platform/KeyedArchive.h"

namespace Platform {

KeyedArchive KeyedArchive::read(const Data& bytes)
{
    PropertyList root = PropertyList::read(bytes);
    const PropertyList* top = root.member("$top");
    const PropertyList* objects = root.member("$objects");
    // `top` relies on this check when it uses "$top" without testing the pointer.
    if (!top || !top->get<PropertyList::Dictionary>() || !objects || !objects->get<PropertyList::Array>())
        throw PropertyListError("not a keyed archive: \"$top\" or \"$objects\" is missing");
    return KeyedArchive(root, *objects->get<PropertyList::Array>());
}

std::optional<KeyedArchive::Object> KeyedArchive::top(std::string_view key) const
{
    const PropertyList* value = root_.member("$top")->member(key);
    if (!value)
        return std::nullopt;
    // The temporary object only lends its `resolve`, so entry points follow the same rules as
    // members.
    return Object(*this, *value).resolve(*value);
}

std::optional<KeyedArchive::Object> KeyedArchive::object(PropertyList::UID uid) const
{
    // An index past the table gives nothing. The comparison comes before the cast, so a huge UID
    // cannot be narrowed into a valid index.
    if (uid.value >= objects_.size())
        return std::nullopt;
    return Object(*this, objects_[static_cast<std::size_t>(uid.value)]);
}

bool KeyedArchive::Object::isNull() const
{
    const std::string* text = value_.get<std::string>();
    return text && *text == "$null";
}

// Follows one UID at most: a table entry that is itself a UID is returned as it stands. Inline
// values are wrapped directly, and the null test covers both cases.
std::optional<KeyedArchive::Object> KeyedArchive::Object::resolve(const PropertyList& value) const
{
    std::optional<Object> resolved;
    if (const auto* uid = value.get<PropertyList::UID>())
        resolved = archive_->object(*uid);
    else
        resolved = Object(*archive_, value);
    if (resolved && resolved->isNull())
        return std::nullopt;
    return resolved;
}

// Goes from "$class" through its UID to the class description and returns the names in the order
// stored there. Without a description the list is empty.
std::vector<std::string> KeyedArchive::Object::classHierarchy() const
{
    std::vector<std::string> names;
    const PropertyList* reference = value_.member("$class");
    const auto* uid = reference ? reference->get<PropertyList::UID>() : nullptr;
    std::optional<Object> description = uid ? archive_->object(*uid) : std::nullopt;
    if (!description)
        return names;
    if (const PropertyList* classes = description->value_.member("$classes"); classes && classes->get<PropertyList::Array>()) {
        for (const PropertyList& entry : *classes->get<PropertyList::Array>()) {
            if (const std::string* name = entry.get<std::string>())
                names.push_back(*name);
        }
    }
    // A description with no usable "$classes" still yields its own "$classname".
    if (names.empty()) {
        if (const PropertyList* name = description->value_.member("$classname"); name && name->get<std::string>())
            names.push_back(*name->get<std::string>());
    }
    return names;
}

// Reads only "$classname", so it can be absent even when `classHierarchy` finds names in
// "$classes".
std::optional<std::string> KeyedArchive::Object::className() const
{
    const PropertyList* reference = value_.member("$class");
    const auto* uid = reference ? reference->get<PropertyList::UID>() : nullptr;
    std::optional<Object> description = uid ? archive_->object(*uid) : std::nullopt;
    const PropertyList* name = description ? description->value_.member("$classname") : nullptr;
    if (!name || !name->get<std::string>())
        return std::nullopt;
    return *name->get<std::string>();
}

// Compares whole names, case included. An object without a class description is of no kind.
bool KeyedArchive::Object::isKindOf(std::string_view name) const
{
    for (const std::string& candidate : classHierarchy()) {
        if (candidate == name)
            return true;
    }
    return false;
}

// A missing key, a UID outside the table and a null reference all come back as absent; callers
// cannot tell them apart.
std::optional<KeyedArchive::Object> KeyedArchive::Object::member(std::string_view key) const
{
    const PropertyList* value = value_.member(key);
    if (!value)
        return std::nullopt;
    return resolve(*value);
}

std::vector<std::string> KeyedArchive::Object::memberKeys() const
{
    std::vector<std::string> keys;
    if (const auto* dictionary = value_.get<PropertyList::Dictionary>()) {
        for (const auto& [key, value] : *dictionary) {
            // "$class" describes the object and is not one of its members.
            if (key != "$class")
                keys.push_back(key);
        }
    }
    return keys;
}

std::optional<std::string> KeyedArchive::Object::string() const
{
    // A plain string is taken as it is, except for "$null"; otherwise the text may sit one level
    // down, under "NS.string".
    if (const std::string* text = value_.get<std::string>())
        return isNull() ? std::nullopt : std::optional<std::string>(*text);
    if (std::optional<Object> inner = member("NS.string"); inner && inner->value_.get<std::string>())
        return *inner->value_.get<std::string>();
    return std::nullopt;
}

std::optional<Data> KeyedArchive::Object::data() const
{
    if (const Data* bytes = value_.get<Data>())
        return *bytes;
    // The first key that leads to data wins.
    for (const char* key : { "NS.data", "NS.bytes" }) {
        if (std::optional<Object> inner = member(key); inner && inner->value_.get<Data>())
            return *inner->value_.get<Data>();
    }
    return std::nullopt;
}

std::optional<std::int64_t> KeyedArchive::Object::integer() const
{
    return value_.integer();
}

// Integers are converted, so one beyond 2^53 may lose its last digits.
std::optional<double> KeyedArchive::Object::real() const
{
    if (const double* value = value_.get<double>())
        return *value;
    if (auto value = value_.integer())
        return static_cast<double>(*value);
    return std::nullopt;
}

// Only a real boolean counts; the integers 0 and 1 give nothing.
std::optional<bool> KeyedArchive::Object::boolean() const
{
    if (const bool* value = value_.get<bool>())
        return *value;
    return std::nullopt;
}

// Elements that resolve to nothing are left out, so positions can shift: of three references with
// a null in the middle, two objects remain. A missing list is absent, while an empty one gives an
// empty vector.
std::optional<std::vector<KeyedArchive::Object>> KeyedArchive::Object::resolveAll(const PropertyList* list) const
{
    if (!list || !list->get<PropertyList::Array>())
        return std::nullopt;
    std::vector<Object> objects;
    for (const PropertyList& element : *list->get<PropertyList::Array>()) {
        if (std::optional<Object> object = resolve(element))
            objects.push_back(std::move(*object));
    }
    return objects;
}

// Does not ask for the class, so an archived dictionary answers with its values, which also sit
// under "NS.objects".
std::optional<std::vector<KeyedArchive::Object>> KeyedArchive::Object::array() const
{
    return resolveAll(value_.member("NS.objects"));
}

std::optional<std::vector<std::pair<KeyedArchive::Object, KeyedArchive::Object>>> KeyedArchive::Object::dictionary() const
{
    const PropertyList* keys = value_.member("NS.keys");
    const PropertyList* values = value_.member("NS.objects");
    if (!keys || !values || !keys->get<PropertyList::Array>() || !values->get<PropertyList::Array>())
        return std::nullopt;
    const auto& keyList = *keys->get<PropertyList::Array>();
    const auto& valueList = *values->get<PropertyList::Array>();
    // Keys and values are matched by position, so lists of different lengths cannot be paired.
    if (keyList.size() != valueList.size())
        return std::nullopt;
    std::vector<std::pair<Object, Object>> pairs;
    for (std::size_t i = 0; i < keyList.size(); ++i) {
        std::optional<Object> key = resolve(keyList[i]);
        std::optional<Object> value = resolve(valueList[i]);
        // Drops the pair when either half is missing. Running each list through `resolveAll` would
        // not do: an entry dropped from one list would shift the later keys against their values.
        if (key && value)
            pairs.emplace_back(std::move(*key), std::move(*value));
    }
    return pairs;
}

}
