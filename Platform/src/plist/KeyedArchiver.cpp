/*
 * Turns a value tree into the binary keyed-archive form: a flat "$objects" list whose entries
 * point at one another by index, plus a "$top" dictionary naming the roots. encodeRootObject hands
 * a value to State::encode, which recurses through lists, dictionaries, attributed texts and
 * custom objects, and gives back the index of the entry it wrote. Custom objects write their
 * members through a KeyedEncoder, which calls back into the same State, so strings, class entries
 * and instances are shared across the whole archive. Nothing is serialised until encodedData,
 * which wraps a copy of the collected lists and may therefore be called between roots.
 */
#include "Platform/KeyedUnarchiver.h"

#include "Platform/AttributedText.h"
#include "Platform/PropertyList.h"
#include "Platform/URL.h"

#include <charconv>
#include <unordered_map>

namespace Platform {

struct KeyedArchiver::State {
    // Index 0 is taken by the "$null" string from the start. Code below returns or stores index 0
    // for nil, so this entry has to stay first.
    PropertyList::Array objects { PropertyList(std::string("$null")) };
    PropertyList::Dictionary top;
    // Keyed by the whole list of class names, not by the first name alone: two classes with the
    // same name but different ancestors get separate class entries.
    std::map<std::vector<std::string>, std::uint64_t> classes;
    std::unordered_map<std::string, std::uint64_t> strings;
    // Keyed by address, so two equal but distinct objects are written twice, while one object
    // reached by two paths is written once and both readers end up with the same entry.
    std::unordered_map<const KeyedCodable*, std::uint64_t> instances;
    // Depth of the running encode calls, raised and lowered by the Depth guard in encode.
    std::size_t nesting = 0;

    // Appends without looking for an equal entry; sharing is the business of string, classEntry
    // and the instance table. With only "$null" in the list, the first add returns index 1.
    PropertyList::UID add(PropertyList value)
    {
        objects.push_back(std::move(value));
        return { objects.size() - 1 };
    }

    // The names run from the class itself to its root, and the list must not be empty, since
    // front() becomes "$classname". encode checks this for custom objects; the other callers pass
    // fixed lists.
    PropertyList::UID classEntry(const std::vector<std::string>& names)
    {
        auto found = classes.find(names);
        if (found != classes.end())
            return { found->second };
        PropertyList::Array list;
        for (const std::string& name : names)
            list.push_back(PropertyList(name));
        PropertyList::UID uid = add(PropertyList(PropertyList::Dictionary { { "$classname", PropertyList(names.front()) }, { "$classes", PropertyList(std::move(list)) } }));
        classes.emplace(names, uid.value);
        return uid;
    }

    PropertyList::UID string(const std::string& text)
    {
        auto found = strings.find(text);
        if (found != strings.end())
            return { found->second };
        PropertyList::UID uid = add(PropertyList(text));
        strings.emplace(text, uid.value);
        return uid;
    }

    // An object entry whose slot is taken before its members are written, so members may refer back to it.
    PropertyList::UID object(const std::vector<std::string>& names, const std::function<void(PropertyList::Dictionary&)>& fill)
    {
        // The placeholder reserves the index. Entries added by fill come after it, so an array
        // written as entry 5 has its new elements from 6 on.
        PropertyList::UID uid = add(PropertyList(std::string("$null")));
        PropertyList::Dictionary members;
        fill(members);
        // Assigned after fill, so the class reference replaces a member that happened to use the
        // same key.
        members.insert_or_assign("$class", PropertyList(classEntry(names)));
        // Reached by index again because fill may have grown the list and moved its elements; a
        // reference taken before the call would dangle.
        objects[uid.value] = PropertyList(std::move(members));
        return uid;
    }

    PropertyList::UID encode(const AnyValue& value);
    PropertyList::UID encodeColor(const ArchivedColor& color);
    PropertyList::UID encodeText(const AttributedText& text);
    PropertyList::UID encodeAttributes(const AttributedText::Attributes& attributes);
};

namespace {


EncodingError invalid(std::string description) { return EncodingError(EncodingError::Kind::invalidValue, {}, std::move(description)); }

Data componentText(const std::vector<double>& numbers)
{
    std::string text;
    for (double number : numbers) {
        char buffer[40];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        if (!text.empty())
            text += ' ';
        text.append(buffer, result.ptr);
    }
    Data data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// Packs (length, index) pairs into bytes, seven bits at a time with the lowest first; the high bit
// says that more follow. Length 300 with index 1 becomes AC 02 01: 300 & 7F is 2C, marked AC, the
// rest is 2, and 1 fits in one byte. attributeRuns in the reader undoes this.
Data runInfo(const std::vector<std::pair<std::size_t, std::size_t>>& runs)
{
    Data info;
    auto put = [&](std::uint64_t number) {
        // A do loop, so that zero still produces one byte. Index 0 is common, and without its byte
        // the pairs would shift against each other.
        do {
            std::uint8_t byte = number & 0x7F;
            number >>= 7;
            info.push_back(number ? (byte | 0x80) : byte);
        } while (number);
    };
    for (const auto& [length, index] : runs) {
        put(length);
        put(index);
    }
    return info;
}

}

PropertyList::UID KeyedArchiver::State::encodeColor(const ArchivedColor& color)
{
    return object({ "NSColor", "NSObject" }, [&](PropertyList::Dictionary& m) {
        // The number under "NSColorSpace" and the key of the components must agree in each case.
        // The reader tests the number for 6 alone and otherwise goes by which component key is
        // present.
        switch (color.space) {
        case ArchivedColor::Space::rgb:
            m.emplace("NSColorSpace", PropertyList(std::int64_t(2)));
            m.emplace("NSRGB", PropertyList(componentText(color.components)));
            break;
        case ArchivedColor::Space::white:
            m.emplace("NSColorSpace", PropertyList(std::int64_t(4)));
            m.emplace("NSWhite", PropertyList(componentText(color.components)));
            break;
        case ArchivedColor::Space::cmyk:
            m.emplace("NSColorSpace", PropertyList(std::int64_t(5)));
            m.emplace("NSCMYK", PropertyList(componentText(color.components)));
            break;
        case ArchivedColor::Space::catalog:
            m.emplace("NSColorSpace", PropertyList(std::int64_t(6)));
            m.emplace("NSCatalogName", PropertyList(string(color.catalogName)));
            m.emplace("NSColorName", PropertyList(string(color.colorName)));
            // The fallback is written as an rgb colour, which has no fallback itself, so this
            // recursion goes one level down and stops.
            if (color.fallback)
                m.emplace("NSColor", PropertyList(encodeColor(ArchivedColor::rgb(color.fallback->red, color.fallback->green, color.fallback->blue, color.fallback->alpha))));
            break;
        }
    });
}

// Writes the attribute values first and collects their indexes, then writes one NSDictionary entry
// that pairs them with their names. Attributes that are not set leave no key. The names used here
// are the ones the reader lists in attributeKeys; a new attribute needs both sides.
PropertyList::UID KeyedArchiver::State::encodeAttributes(const AttributedText::Attributes& attributes)
{
    AnyValue::Dictionary members;
    std::vector<std::pair<std::string, PropertyList::UID>> entries;
    // Traits of the font are not carried over: the flags get the same fixed value that the reader
    // assumes when "NSfFlags" is missing.
    if (attributes.font)
        entries.emplace_back("NSFont", encode(AnyValue::object(ArchivedFont { attributes.font->name, attributes.font->pointSize, 16 })));
    if (attributes.foregroundColor)
        entries.emplace_back("NSColor", encodeColor(*attributes.foregroundColor));
    if (attributes.underlineStyle)
        entries.emplace_back("NSUnderline", add(PropertyList(*attributes.underlineStyle)));
    if (attributes.strikethroughStyle)
        entries.emplace_back("NSStrikethrough", add(PropertyList(*attributes.strikethroughStyle)));
    if (attributes.alignment) {
        entries.emplace_back("NSParagraphStyle", object({ "NSMutableParagraphStyle", "NSParagraphStyle", "NSObject" }, [&](PropertyList::Dictionary& m) {
            m.emplace("NSAlignment", PropertyList(static_cast<std::int64_t>(*attributes.alignment)));
        }));
    }
    // A link has three forms: a URL object, plain text, or a set of named values. The last is
    // written as an ordinary dictionary, from which linkFrom rebuilds the set.
    if (attributes.link) {
        if (const auto* url = std::get_if<URL>(&*attributes.link)) {
            entries.emplace_back("NSLink", encode(AnyValue::object(*url)));
        } else if (const auto* text = std::get_if<std::string>(&*attributes.link)) {
            entries.emplace_back("NSLink", string(*text));
        } else {
            AnyValue::Dictionary values;
            for (const auto& entry : std::get<AttributedText::LinkObject>(*attributes.link).values)
                std::visit([&](const auto& v) { values.emplace(entry.first, AnyValue(v)); }, entry.second);
            entries.emplace_back("NSLink", encode(AnyValue(std::move(values))));
        }
    }
    if (attributes.attachment)
        entries.emplace_back("NSAttachment", encode(*attributes.attachment));
    // Keys go through string, so a name such as "NSFont" is stored once per archive however many
    // dictionaries use it. Both lists are filled in the same loop because the reader pairs them by
    // position.
    return object({ "NSDictionary", "NSObject" }, [&](PropertyList::Dictionary& m) {
        PropertyList::Array keys, values;
        for (const auto& [key, uid] : entries) {
            keys.push_back(PropertyList(string(key)));
            values.push_back(PropertyList(uid));
        }
        m.emplace("NS.keys", PropertyList(std::move(keys)));
        m.emplace("NS.objects", PropertyList(std::move(values)));
    });
}

// Writes the text, its distinct attribute sets and the runs that use them. Lengths of 5, 3 and 2,
// with the first and last set alike, give two sets and the runs (5,0), (3,1), (2,0), stored as the
// bytes 05 00 03 01 02 00.
PropertyList::UID KeyedArchiver::State::encodeText(const AttributedText& text)
{
    return object({ "NSAttributedString", "NSObject" }, [&](PropertyList::Dictionary& m) {
        m.emplace("NSString", PropertyList(string(text.utf8())));
        std::vector<AttributedText::Attributes> unique;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        text.enumerateAttributes({ 0, text.length() }, [&](const AttributedText::Attributes& attributes, AttributedText::Range range) {
            // Linear search by equality: sets are numbered in the order they first occur, and that
            // number is the position in the list written below.
            std::size_t index = 0;
            while (index < unique.size() && !(unique[index] == attributes))
                ++index;
            if (index == unique.size())
                unique.push_back(attributes);
            runs.emplace_back(range.length, index);
        });
        // With one run or none, the dictionary stands directly under "NSAttributes" and no run
        // data is written. The reader tells the two forms apart by whether it finds a dictionary
        // or a list there.
        if (runs.size() <= 1) {
            m.emplace("NSAttributes", PropertyList(encodeAttributes(unique.empty() ? AttributedText::Attributes {} : unique.front())));
            return;
        }
        // Written in the order of unique, since the run indexes are positions in this list.
        std::vector<PropertyList::UID> dictionaries;
        for (const auto& attributes : unique)
            dictionaries.push_back(encodeAttributes(attributes));
        m.emplace("NSAttributes", PropertyList(object({ "NSArray", "NSObject" }, [&](PropertyList::Dictionary& list) {
            PropertyList::Array elements;
            for (auto uid : dictionaries)
                elements.push_back(PropertyList(uid));
            list.emplace("NS.objects", PropertyList(std::move(elements)));
        })));
        m.emplace("NSAttributeInfo", PropertyList(add(PropertyList(runInfo(runs)))));
    });
}

// Writes one value and returns its index. Nil gives the shared entry 0, strings and custom objects
// may give an entry written earlier, and other values get a new entry. Kinds with no plain case in
// the switch fall out of it and are tried by type.
PropertyList::UID KeyedArchiver::State::encode(const AnyValue& value)
{
    // Turns a runaway or cyclic list structure into an error before the call stack is exhausted.
    if (nesting >= 512)
        throw invalid("Values nest deeper than 512 levels.");
    // The constructor raises the counter and binds to it; the destructor lowers it, also when a
    // nested value throws, so a failed encode leaves the depth right.
    struct Depth {
        std::size_t& nesting;
        Depth(std::size_t& n) : nesting(++n) { }
        ~Depth() { --nesting; }
    } depth { nesting };

    switch (value.kind()) {
    case AnyValue::Kind::null:
        return { 0 };
    case AnyValue::Kind::number: {
        // The kind decides whether a number is written as boolean, integer or real, so that a flag
        // comes back as a flag and not as 1.
        const auto& number = *value.as<AnyValue::Number>();
        if (number.kind() == AnyValue::Number::Kind::boolean)
            return add(PropertyList(number.doubleValue() != 0));
        if (number.kind() == AnyValue::Number::Kind::integer)
            return add(PropertyList(*number.exactInt64()));
        return add(PropertyList(number.doubleValue()));
    }
    case AnyValue::Kind::boolean:
        return add(PropertyList(*value.as<bool>()));
    case AnyValue::Kind::integer:
        return add(PropertyList(*value.as<std::int64_t>()));
    case AnyValue::Kind::float32:
        return add(PropertyList(static_cast<double>(*value.as<float>())));
    case AnyValue::Kind::float64:
        return add(PropertyList(*value.as<double>()));
    case AnyValue::Kind::string:
        return string(*value.as<std::string>());
    case AnyValue::Kind::date:
        return object({ "NSDate", "NSObject" }, [&](PropertyList::Dictionary& m) { m.emplace("NS.time", PropertyList(value.as<Date>()->timeIntervalSinceReferenceDate)); });
    case AnyValue::Kind::color: {
        const Color& c = *value.as<Color>();
        return encodeColor(ArchivedColor::rgb(c.red, c.green, c.blue, c.alpha));
    }
    case AnyValue::Kind::array:
        return object({ "NSArray", "NSObject" }, [&](PropertyList::Dictionary& m) {
            PropertyList::Array elements;
            for (const AnyValue& element : *value.as<AnyValue::Array>())
                elements.push_back(PropertyList(encode(element)));
            m.emplace("NS.objects", PropertyList(std::move(elements)));
        });
    case AnyValue::Kind::dictionary:
        return object({ "NSDictionary", "NSObject" }, [&](PropertyList::Dictionary& m) {
            PropertyList::Array keys, values;
            for (const auto& [key, element] : *value.as<AnyValue::Dictionary>()) {
                keys.push_back(PropertyList(string(key)));
                values.push_back(PropertyList(encode(element)));
            }
            m.emplace("NS.keys", PropertyList(std::move(keys)));
            m.emplace("NS.objects", PropertyList(std::move(values)));
        });
    case AnyValue::Kind::object:
        break;
    }
    if (const auto* data = value.as<Data>())
        return add(PropertyList(*data));
    if (const auto* url = value.as<URL>()) {
        return object({ "NSURL", "NSObject" }, [&](PropertyList::Dictionary& m) {
            // The absolute text is stored, so the base is nil and the reader has nothing to
            // resolve it against.
            m.emplace("NS.base", PropertyList(PropertyList::UID { 0 }));
            m.emplace("NS.relative", PropertyList(string(url->absoluteString())));
        });
    }
    if (const auto* color = value.as<ArchivedColor>())
        return encodeColor(*color);
    if (const auto* font = value.as<ArchivedFont>()) {
        return object({ "NSFont", "NSObject" }, [&](PropertyList::Dictionary& m) {
            m.emplace("NSName", PropertyList(string(font->name)));
            m.emplace("NSSize", PropertyList(font->pointSize));
            m.emplace("NSfFlags", PropertyList(font->flags));
        });
    }
    if (const auto* text = value.as<AttributedText>())
        return encodeText(*text);
    // An empty pointer is nil. A known address returns its index at once, which also ends cycles:
    // a child that points back to its parent finds the parent's reserved slot.
    if (const auto* instance = value.as<std::shared_ptr<KeyedCodable>>()) {
        if (!*instance)
            return { 0 };
        auto found = instances.find(instance->get());
        if (found != instances.end())
            return { found->second };
        std::vector<std::string> names = (*instance)->archivedClassNames();
        if (names.empty())
            throw invalid("An archived class needs a name.");
        PropertyList::UID uid = add(PropertyList(std::string("$null")));
        // Registered before the object encodes its members; done afterwards, a reference back to
        // it would start writing it again and recurse until the depth limit.
        instances.emplace(instance->get(), uid.value);
        PropertyList::Dictionary members;
        // The encoder writes into the local members, which become the entry's contents once the
        // object is done.
        KeyedEncoder encoder(*this, &members);
        (*instance)->encode(encoder);
        members.insert_or_assign("$class", PropertyList(classEntry(names)));
        objects[uid.value] = PropertyList(std::move(members));
        return uid;
    }
    if (value.as<ArchivedRecord>())
        throw invalid("A generic archived record cannot be written.");
    throw invalid("A value of type " + value.as<AnyValue::Object>()->typeName() + " has no archived form.");
}

KeyedArchiver::KeyedArchiver()
    : state_(std::make_unique<State>())
{
}

KeyedArchiver::~KeyedArchiver() = default;

// May be called several times with different keys; the roots then share strings, classes and
// instances. A repeated key points "$top" at the new value, while the entries of the earlier one
// stay in the list.
void KeyedArchiver::encodeRootObject(const AnyValue& value, std::string_view key)
{
    PropertyList::UID uid = state_->encode(value);
    state_->top.insert_or_assign(std::string(key), PropertyList(uid));
}

Data KeyedArchiver::encodedData() const
{
    PropertyList::Dictionary archive {
        { "$archiver", PropertyList(std::string("NSKeyedArchiver")) },
        { "$version", PropertyList(std::int64_t(100000)) },
        { "$top", PropertyList(state_->top) },
        { "$objects", PropertyList(state_->objects) },
    };
    return PropertyList::writeBinary(PropertyList(std::move(archive)));
}

Data KeyedArchiver::archivedData(const AnyValue& root)
{
    KeyedArchiver archiver;
    archiver.encodeRootObject(root);
    return archiver.encodedData();
}

// Called by custom objects from their encode. The value becomes an entry of its own and the member
// holds a reference to it, even for plain numbers. Writing a key twice keeps the later reference.
void KeyedEncoder::encodeObject(std::string_view key, const AnyValue& value)
{
    PropertyList::UID uid = state_->encode(value);
    static_cast<PropertyList::Dictionary*>(members_)->insert_or_assign(std::string(key), PropertyList(uid));
}

}
