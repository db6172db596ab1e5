/*
 * Reads keyed archives in place and builds values on demand, starting from a key of "$top".
 * State::value takes an inline value or a reference, entry resolves the reference and its memo
 * state, and object picks a registered factory or a built-in reader by the archived class names;
 * members then come back through value. Custom objects pull their members through a KeyedDecoder.
 * Factories should be registered with setClass before decoding starts, since resolved classes are
 * memoised. The admitted class list travels down with the calls, and the path is a chain of stack
 * links that is turned into a coding path for errors.
 */
#include "Platform/KeyedUnarchiver.h"

#include "Platform/AttributedText.h"
#include "Platform/PropertyList.h"
#include "Platform/PropertyListCoding.h"
#include "Platform/SameText.h"
#include "Platform/URL.h"

#include "PropertyListView.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>
#include <unordered_map>

namespace Platform {

namespace {

using PathLink = plist::detail::PathLink;

// Counts objects being decoded inside one another. The check in object compares against it before
// the counter is raised.
constexpr std::size_t maximumNesting = 512;

// The forms the reader can build without a registered factory. A record is the generic one: it
// keeps class names and members without interpreting them.
enum class BuiltIn { string, array, dictionary, data, date, url, color, font, attributedText, null, record };

// Mutable variants share the form of their plain class, and sets are read as lists in the order
// the archive holds them. A class registered through setClass under one of these names takes
// precedence, because classOf looks there first.
const std::map<std::string, BuiltIn, std::less<>>& builtIns()
{
    static const std::map<std::string, BuiltIn, std::less<>> table {
        { "NSString", BuiltIn::string },
        { "NSMutableString", BuiltIn::string },
        { "NSArray", BuiltIn::array },
        { "NSMutableArray", BuiltIn::array },
        { "NSSet", BuiltIn::array },
        { "NSMutableSet", BuiltIn::array },
        { "NSOrderedSet", BuiltIn::array },
        { "NSMutableOrderedSet", BuiltIn::array },
        { "NSDictionary", BuiltIn::dictionary },
        { "NSMutableDictionary", BuiltIn::dictionary },
        { "NSData", BuiltIn::data },
        { "NSMutableData", BuiltIn::data },
        { "NSDate", BuiltIn::date },
        { "NSURL", BuiltIn::url },
        { "NSColor", BuiltIn::color },
        { "NSFont", BuiltIn::font },
        { "NSAttributedString", BuiltIn::attributedText },
        { "NSMutableAttributedString", BuiltIn::attributedText },
        { "NSNull", BuiltIn::null },
        { "NSImage", BuiltIn::record },
        { "NSFileWrapper", BuiltIn::record },
        { "NSParagraphStyle", BuiltIn::record },
        { "NSMutableParagraphStyle", BuiltIn::record },
        { "NSShadow", BuiltIn::record },
        { "NSTextTab", BuiltIn::record },
        { "NSTextAttachment", BuiltIn::record },
    };
    return table;
}

// Walks the links from the innermost outwards. The links live in the callers' stack frames, so a
// path must be turned into a CodingPath before those calls return.
CodingPath pathOf(const PathLink* link) { return plist::detail::codingPath(link); }

DecodingError corrupted(const PathLink* link, std::string description)
{
    return DecodingError(DecodingError::Kind::dataCorrupted, pathOf(link), std::move(description));
}

DecodingError mismatch(const PathLink* link, std::string description)
{
    return DecodingError(DecodingError::Kind::typeMismatch, pathOf(link), std::move(description));
}

}

// Compares with the names stored in the archive, so an ancestor counts as well as the class
// itself.
bool ArchivedRecord::isKindOf(std::string_view name) const
{
    return std::find(classHierarchy.begin(), classHierarchy.end(), name) != classHierarchy.end();
}

struct KeyedUnarchiver::State {
    using View = plist::detail::PropertyListView;
    using Ref = View::Ref;
    using Kind = View::Kind;
    static constexpr Ref none = View::none;

    // The archive read in place: entries are decoded from its bytes, nothing is built for them first.
    std::optional<View> view;
    // Both stay none until the constructor has checked the archive's outer shape.
    Ref objects = none; // "$objects"
    std::size_t objectCount = 0;
    Ref top = none; // "$top"
    std::uint32_t classKey = UINT32_MAX; // the key number of "$class"
    // classInfo keeps pointers to the factories in here. A std::map does not move its elements on
    // insertion, so registering another class leaves those addresses valid.
    std::map<std::string, Factory, std::less<>> table;
    // When set, objects must belong to an admitted class and unknown classes are errors. When
    // cleared, admission is not checked and unknown classes read as nil.
    bool secure = true;
    std::any context;
    std::optional<std::string> source;

    // Does no range check of its own; callers compare the index with objectCount first.
    Ref objectAt(std::uint64_t uid) const { return view->element(objects, static_cast<std::size_t>(uid)); }
    // The entry under "$class" of a dictionary (the last, should it repeat), or none.
    Ref classMember(Ref dictionary) const
    {
        Ref found = none;
        // Without the key anywhere in the archive there is nothing to find. Otherwise keys are
        // compared by number, which spares a text comparison for each member.
        if (classKey == UINT32_MAX)
            return found;
        for (std::size_t i = 0, n = view->count(dictionary); i < n; ++i) {
            if (view->keyNumber(view->key(dictionary, i)) == classKey)
                found = view->value(dictionary, i);
        }
        return found;
    }
    // A dictionary entry without "$class" is not an object, and entry refuses it.
    bool isObjectEntry(Ref item) const { return view->kind(item) == Kind::dictionary && classMember(item) != none; }

    // Decoding state per entry of "$objects": 0 not yet, 1 being decoded, 2 done (value kept), 3 done
    // and handed to the one reference the archive holds to it (decoded again should a caller ask twice).
    std::vector<std::uint8_t> status;
    // The values kept: instances and entries referred to more than once. Most entries are read once and keep
    // none, so the values lie in a list of their own, by index, not in a slot for every entry.
    std::vector<std::uint32_t> valueIndex;
    std::vector<AnyValue> keptValues;
    // Creates the slot on first use. The reference holds until the next new slot, which may move
    // the list, so nothing may be decoded while it is in use.
    AnyValue& keptValue(std::uint64_t uid)
    {
        std::uint32_t& index = valueIndex[uid];
        if (index == UINT32_MAX) {
            index = static_cast<std::uint32_t>(keptValues.size());
            keptValues.emplace_back();
        }
        return keptValues[index];
    }
    // Null when the entry has no slot. An entry whose decoding failed may still have one, holding
    // an empty value.
    const AnyValue* keptValueIfAny(std::uint64_t uid) const
    {
        std::uint32_t index = valueIndex[uid];
        return index == UINT32_MAX ? nullptr : &keptValues[index];
    }
    // How often the archive refers to each entry: a collection referred to once is moved to its reader
    // instead of being kept and copied.
    std::vector<std::uint32_t> references;
    void countReferences(Ref item, std::size_t depth);

    // The members of an instance being decoded, by key number, one table per nesting level (a member read
    // is one look-up, not a search among the entry's keys). An entry stamps its table; older stamps are
    // stale. Archives with very many distinct keys are searched instead, which bounds the tables' size.
    static constexpr std::size_t maximumTabledKeys = 1024;
    // Kept between objects and reused, so decoding a long list of instances does not allocate a
    // table for each. The index is the nesting depth minus one.
    std::vector<std::vector<std::pair<std::uint32_t, Ref>>> memberTables;
    // Raised before use, so the first table is stamped 1 and the fresh slots, which carry 0, do
    // not match it.
    std::uint32_t stamp = 0;
    // What a KeyedDecoder knows of its object: the entry, and the table with its stamp. A null
    // table means that members are searched in the entry.
    struct Frame {
        Ref entry;
        const std::pair<std::uint32_t, Ref>* table = nullptr; // by key number
        std::uint32_t stamp = 0;
    };
    // Key numbers of the texts callers read members by, found again by where the text lies (a class reads
    // its members by the same literals for every object) and confirmed by the text itself. Open addressing over
    // a few neighbouring slots: the literals of the stacks classes (some ninety) lie side by side, and in one slot
    // per address many of them pushed each other out, object after object.
    struct KnownKey {
        const char* data = nullptr;
        std::string text;
        std::uint32_t number = UINT32_MAX;
        bool filled = false;
    };
    static constexpr std::size_t knownKeySlots = 512; // a power of two
    static constexpr std::size_t knownKeyProbes = 8;
    std::array<KnownKey, knownKeySlots> knownKeys;
    // Gives the archive's number for a key text, or UINT32_MAX when the archive does not use that
    // key; the absent answer is remembered too. The cache goes by address and length first and
    // then compares the text.
    std::uint32_t keyNumber(std::string_view key)
    {
        const std::uint64_t hash = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.data())) ^ key.size()) * 0x9E3779B97F4A7C15ull;
        // Takes bits from the upper half of the product, where the multiplication has mixed in the
        // low address bits. With 512 slots and eight probes, a home of 510 looks at 510, 511 and
        // then 0 to 5, as the mask wraps round.
        const std::size_t home = static_cast<std::size_t>(hash >> 32) & (knownKeySlots - 1);
        KnownKey* slot = nullptr;
        for (std::size_t probe = 0; probe < knownKeyProbes; ++probe) {
            KnownKey& known = knownKeys[(home + probe) & (knownKeySlots - 1)];
            // Slots are not emptied again once filled, so an empty one shows that the key is not
            // further along, and it is the place to put it.
            if (!known.filled) {
                slot = &known;
                break;
            }
            if (known.data == key.data() && known.text.size() == key.size()) {
                // The same place may hold another text by now (a caller's buffer used again).
                if (!sameText(known.text, key)) {
                    known.text = key;
                    known.number = view->keyNumber(key);
                }
                return known.number;
            }
        }
        // A full neighbourhood gives up its first slot.
        if (!slot)
            slot = &knownKeys[home];
        slot->filled = true;
        slot->data = key.data();
        slot->text = key;
        slot->number = view->keyNumber(key);
        return slot->number;
    }
    // Key numbers by MemberKey slot, looked up in the archive on a key's first read.
    static constexpr std::uint32_t unresolved = UINT32_MAX - 1;
    // Grows to the highest MemberKey slot read so far. It needs a second marker besides
    // UINT32_MAX: "unresolved" means not looked up yet, UINT32_MAX means looked up and not in the
    // archive.
    std::vector<std::uint32_t> memberKeyNumbers;
    // The quick path is two array reads: slot to key number, key number to member. The stamp
    // decides whether the member belongs to this object or was left by an earlier one at the same
    // depth.
    Ref memberOf(const Frame& frame, const MemberKey& key)
    {
        const std::uint32_t slot = key.slot();
        std::uint32_t number = slot < memberKeyNumbers.size() ? memberKeyNumbers[slot] : unresolved;
        if (number == unresolved || !frame.table) [[unlikely]]
            return memberFirstRead(frame, key);
        if (number == UINT32_MAX)
            return none;
        const auto& member = frame.table[number];
        return member.first == frame.stamp ? member.second : none;
    }
    // Out of line, so that the read above stays small enough to inline.
    [[gnu::noinline]] Ref memberFirstRead(const Frame& frame, const MemberKey& key)
    {
        // The class reference is not offered as a member. The slot is left unresolved, so later
        // reads of this key end here as well.
        if (key.name() == "$class")
            return none;
        if (!frame.table)
            return view->member(frame.entry, key.name());
        // New places start as unresolved, so keys with lower slots that have not been read here
        // are still looked up later.
        if (key.slot() >= memberKeyNumbers.size())
            memberKeyNumbers.resize(key.slot() + 1, unresolved);
        memberKeyNumbers[key.slot()] = view->keyNumber(key.name());
        // Goes back to the quick path once: the number is now resolved and the table is known to
        // exist.
        return memberOf(frame, key);
    }
    // The variant for keys given as text. It would find "$class" like another member, so callers
    // that take a key from outside filter that name before calling.
    Ref memberOf(const Frame& frame, std::string_view key)
    {
        if (!frame.table)
            return view->member(frame.entry, key);
        std::uint32_t number = keyNumber(key);
        if (number == UINT32_MAX)
            return none;
        const auto& slot = frame.table[number];
        return slot.first == frame.stamp ? slot.second : none;
    }

    // What a class entry resolves to, worked out once per entry.
    struct ClassInfo {
        // Names as archived, the object's own class first. classesOf throws sooner than return an
        // empty list, so front() is valid.
        std::vector<std::string> classes;
        // Position of the first name that a factory or a built-in reader handles; equal to
        // classes.size() when there is none. For [Custom, NSArray, NSObject] without a factory for
        // Custom it is 1.
        std::size_t resolved = 0;
        // Null for built-in classes; when a name is resolved, either this or builtIn is set.
        const Factory* factory = nullptr;
        std::optional<BuiltIn> builtIn;
        // The names from the resolved one on: NSArray and NSObject in the example above. The
        // decoder is given this list, without the unknown subclasses.
        std::vector<std::string> hierarchy;
    };
    // Keyed by the index of the class entry, so objects of one class share the result. object
    // holds a reference into the map while it decodes nested objects, which works because
    // inserting does not move the elements; clearing the map in that time would break it.
    std::unordered_map<std::uint64_t, ClassInfo> classInfo;
    const ClassInfo& classOf(Ref entry, const PathLink* path);
    std::size_t nesting = 0;

    // With checkOnly, only the admission of the referenced object itself is checked (nothing is decoded).
    std::optional<AnyValue> value(Ref reference, const PathLink* path, const std::vector<std::string>& admitted, bool weak, bool checkOnly = false);
    // Resolves an index into "$objects". An empty result stands for nil, which is different from
    // an error and from a value of null kind.
    std::optional<AnyValue> entry(std::uint64_t uid, const PathLink* path, const std::vector<std::string>& admitted, bool weak, bool checkOnly);
    std::optional<AnyValue> object(std::uint64_t uid, Ref entry, const PathLink* path, const std::vector<std::string>& admitted);
    AnyValue builtIn(BuiltIn kind, Ref entry, const std::vector<std::string>& classes, const PathLink* path, const std::vector<std::string>& admitted);

    // The member of an object entry, decoded; absent when missing or nil.
    std::optional<AnyValue> member(Ref entry, std::string_view key, const PathLink* path, const std::vector<std::string>& admitted, bool weak = false)
    {
        // Looks in the entry itself, without the member tables. Those are filled for custom
        // instances, while this serves the built-in readers.
        Ref found = view->member(entry, key);
        if (found == none)
            return std::nullopt;
        PathLink link { path, key };
        return value(found, &link, admitted, weak);
    }

    // A member stored as a plain string or data, read where it lies in the archive: an attributed text's whole
    // text is not copied. Absent when missing or stored otherwise; `member` then decodes (or reports) it.
    Ref plainMember(Ref entry, std::string_view key, Kind kind, const PathLink* path, const std::vector<std::string>& admitted)
    {
        // Follows one reference at most, which is enough, because the archive's entries are values
        // and not further references.
        Ref item = view->member(entry, key);
        if (item == none)
            return none;
        if (view->kind(item) == Kind::uid) {
            std::uint64_t uid = view->uid(item);
            // An index out of range is not reported here; the caller falls back to member, whose
            // error carries the path.
            if (uid >= objectCount)
                return none;
            item = objectAt(uid);
        }
        if (view->kind(item) != kind || (kind == Kind::string && view->string(item) == "$null"))
            return none;
        PathLink link { path, key };
        // The shortcut passes by value and entry, so it has to make the same admission check that
        // they make for strings and data.
        requireAdmitted(kind == Kind::string ? "NSString" : "NSData", &link, admitted);
        return item;
    }

    std::vector<std::string> classesOf(Ref entry, const PathLink* path) const;
    // Starts at the resolved name: unknown subclasses ahead of it do not count. [Custom, NSArray,
    // NSObject] passes when NSArray is admitted but not when just Custom is, and admitting a
    // shared ancestor such as NSObject lets through each resolved class that lists it.
    bool admits(const ClassInfo& info, const std::vector<std::string>& admitted) const
    {
        if (!secure)
            return true;
        for (std::size_t i = info.resolved; i < info.classes.size(); ++i) {
            if (std::find(admitted.begin(), admitted.end(), info.classes[i]) != admitted.end())
                return true;
        }
        return false;
    }
    void requireAdmitted(const ClassInfo& info, const PathLink* path, const std::vector<std::string>& admitted) const
    {
        if (!admits(info, admitted))
            throw corrupted(path, "The data couldn't be read because an object of class " + info.classes.front() + " is not among the admitted classes.");
    }
    // For strings and data stored without a class entry. One exact name is compared, so admitting
    // NSMutableString does not admit such a string.
    void requireAdmitted(std::string_view className, const PathLink* path, const std::vector<std::string>& admitted) const
    {
        if (secure && std::find(admitted.begin(), admitted.end(), className) == admitted.end())
            throw corrupted(path, "The data couldn't be read because an object of class " + std::string(className) + " is not among the admitted classes.");
    }

    AttributedText attributedText(Ref entry, const PathLink* path, const std::vector<std::string>& admitted);
    using AttributeTable = std::vector<std::shared_ptr<const AttributedText::Attributes>>;
    std::optional<AttributeTable> attributeTable(Ref reference, const PathLink* path, const std::vector<std::string>& admitted);
    ArchivedColor color(Ref entry, const PathLink* path, const std::vector<std::string>& admitted);
};

// Reads the names out of the class entry an object points to. "$classes" is preferred;
// "$classname" serves when that list is missing or is not a list. A list without strings in it is
// an error and does not fall back.
std::vector<std::string> KeyedUnarchiver::State::classesOf(Ref entry, const PathLink* path) const
{
    PathLink link { path, "$class" };
    Ref reference = classMember(entry);
    if (reference == none || view->kind(reference) != Kind::uid || view->uid(reference) >= objectCount)
        throw corrupted(&link, "The object's class is no entry of the archive.");
    Ref description = objectAt(view->uid(reference));
    std::vector<std::string> names;
    if (view->kind(description) == Kind::dictionary) {
        Ref list = view->member(description, "$classes");
        if (list != none && view->kind(list) == Kind::array) {
            for (std::size_t i = 0, n = view->count(list); i < n; ++i) {
                Ref name = view->element(list, i);
                if (view->isString(name))
                    names.emplace_back(view->string(name));
            }
        } else if (Ref name = view->member(description, "$classname"); name != none && view->isString(name)) {
            names.emplace_back(view->string(name));
        }
    }
    if (names.empty())
        throw corrupted(&link, "The object's class is no class entry.");
    return names;
}

// Resolves an object's class, walking the names until one is known, and remembers the outcome per
// class entry. Neither the admitted list nor the secure flag enters into it, so the memo stays
// right when those change.
const KeyedUnarchiver::State::ClassInfo& KeyedUnarchiver::State::classOf(Ref entry, const PathLink* path)
{
    Ref reference = classMember(entry);
    bool isUID = reference != none && view->kind(reference) == Kind::uid;
    if (isUID) {
        if (auto found = classInfo.find(view->uid(reference)); found != classInfo.end())
            return found->second;
    }
    ClassInfo info;
    // Throws unless the class reference is a valid index, which is what allows its uid to be read
    // again for the memo below.
    info.classes = classesOf(entry, path);
    while (info.resolved < info.classes.size() && !table.count(info.classes[info.resolved]) && !builtIns().count(info.classes[info.resolved]))
        ++info.resolved;
    if (info.resolved < info.classes.size()) {
        const std::string& name = info.classes[info.resolved];
        // Factories come first, so registering a name such as NSImage replaces the generic record
        // for it.
        if (auto factory = table.find(name); factory != table.end())
            info.factory = &factory->second;
        else
            info.builtIn = builtIns().find(name)->second;
        info.hierarchy.assign(info.classes.begin() + static_cast<std::ptrdiff_t>(info.resolved), info.classes.end());
    }
    return classInfo.emplace(view->uid(reference), std::move(info)).first->second;
}

std::optional<AnyValue> KeyedUnarchiver::State::value(Ref reference, const PathLink* path, const std::vector<std::string>& admitted, bool weak, bool checkOnly)
{
    // Inline values of an object's members.
    switch (view->kind(reference)) {
    // A reference carries on to entry with its flags. The weak and checkOnly flags have no meaning
    // for the inline kinds below, which are returned at once.
    case Kind::uid:
        return entry(view->uid(reference), path, admitted, weak, checkOnly);
    case Kind::boolean:
        return AnyValue(view->boolean(reference));
    case Kind::integer:
        return AnyValue(view->integer(reference));
    case Kind::bigInteger:
        // Integers beyond the signed 64-bit range continue as doubles, which keep about 53 bits,
        // so large ones are rounded.
        return AnyValue(static_cast<double>(view->bigInteger(reference)));
    case Kind::real:
        return AnyValue(view->real(reference));
    case Kind::string:
        // An inline string is taken literally: the text "$null" means nil as an entry of
        // "$objects", not here.
        requireAdmitted("NSString", path, admitted);
        return AnyValue(std::string(view->string(reference)));
    case Kind::data: {
        requireAdmitted("NSData", path, admitted);
        auto bytes = view->data(reference);
        return AnyValue::object(Data(bytes.begin(), bytes.end()));
    }
    default:
        break;
    }
    // Reached by inline lists, dictionaries and dates. Collections inside an object must go
    // through a reference or be read by code that expects a list.
    throw corrupted(path, "The value is neither a reference nor a plain value.");
}

std::optional<AnyValue> KeyedUnarchiver::State::entry(std::uint64_t uid, const PathLink* path, const std::vector<std::string>& admitted, bool weak, bool checkOnly)
{
    // From here on the index is valid for status, valueIndex and references too, as the
    // constructor gives them the same length.
    if (uid >= objectCount)
        throw corrupted(path, "Reference " + std::to_string(uid) + " lies outside the archive's " + std::to_string(objectCount) + " objects.");
    Ref item = objectAt(uid);
    switch (view->kind(item)) {
    case Kind::string: {
        std::string_view text = view->string(item);
        // Tested before admission, so a nil reference passes whatever classes are admitted.
        if (text == "$null")
            return std::nullopt;
        requireAdmitted("NSString", path, admitted);
        return AnyValue(std::string(text));
    }
    case Kind::data: {
        requireAdmitted("NSData", path, admitted);
        auto bytes = view->data(item);
        return AnyValue::object(Data(bytes.begin(), bytes.end()));
    }
    case Kind::dictionary:
        if (classMember(item) == none)
            break;
        // Status 3 is left out on purpose: such a value was moved to its reader, so a second
        // request goes on to object and decodes the entry afresh.
        if (status[uid] == 1 || status[uid] == 2) {
            // Admission holds per reference, so check again for this one.
            requireAdmitted(classOf(item, path), path, admitted);
            const AnyValue* kept = keptValueIfAny(uid);
            if (status[uid] == 2)
                return kept ? *kept : AnyValue();
            // A weak reference may get an instance that is still being decoded: the pointer is
            // valid, but its members may not be filled in yet. Built-in values have no kept value
            // at that stage, so they end in the cycle error even for weak references.
            if (weak && kept && instanceOf<KeyedCodable>(*kept))
                return *kept;
            throw corrupted(path, "The object refers to itself through a strong reference (a cycle).");
        }
        if (checkOnly) {
            // Classes that nothing decodes pass this check. The decoding that follows then decides
            // between an error and nil, according to the secure flag.
            const ClassInfo& info = classOf(item, path);
            if (info.resolved < info.classes.size())
                requireAdmitted(info, path, admitted);
            return std::nullopt;
        }
        return object(uid, item, path, admitted);
    // Plain numbers and dates stand in "$objects" too (an NSNumber is written there).
    case Kind::boolean:
        return AnyValue(view->boolean(item));
    case Kind::integer:
        return AnyValue(view->integer(item));
    case Kind::bigInteger:
        return AnyValue(static_cast<double>(view->bigInteger(item)));
    case Kind::real:
        return AnyValue(view->real(item));
    case Kind::date:
        return AnyValue(Date { view->date(item) });
    default:
        break;
    }
    throw corrupted(path, "Entry " + std::to_string(uid) + " is no archived object.");
}

std::optional<AnyValue> KeyedUnarchiver::State::object(std::uint64_t uid, Ref dictionary, const PathLink* path, const std::vector<std::string>& admitted)
{
    // The reference stays valid through the nested decoding below, since classInfo does not move
    // its elements.
    const ClassInfo& info = classOf(dictionary, path);
    // In secure mode an unknown class is an error; otherwise the object is dropped and its holder
    // sees nil.
    if (info.resolved == info.classes.size()) {
        if (!secure)
            return std::nullopt;
        throw corrupted(path, "The data couldn't be read because the archive holds an object of class " + info.classes.front() + ", which nothing decodes.");
    }
    requireAdmitted(info, path, admitted);
    if (nesting >= maximumNesting)
        throw corrupted(path, "Objects nest deeper than " + std::to_string(maximumNesting) + " levels.");

    // Undoes the marks on every way out. After an exception the status returns to 0 and a
    // half-filled instance is dropped, so a later read starts over and does not meet a false
    // cycle. With finished set, just the nesting is lowered.
    struct Guard {
        State& state;
        std::uint64_t uid;
        bool finished = false;
        ~Guard()
        {
            --state.nesting;
            if (!finished) {
                state.status[uid] = 0;
                if (state.valueIndex[uid] != UINT32_MAX)
                    state.keptValues[state.valueIndex[uid]] = AnyValue();
            }
        }
    };
    ++nesting;
    Guard guard { *this, uid };
    status[uid] = 1;

    if (info.factory) {
        std::shared_ptr<KeyedCodable> instance = (*info.factory)();
        if (!instance)
            throw corrupted(path, "The class table made no object for " + info.hierarchy.front() + ".");
        // Stored before the object reads its members, so that a child's weak reference back to it
        // finds the instance.
        keptValue(uid) = AnyValue::object(instance);
        Frame frame { dictionary };
        // The table has a place for each distinct key of the archive. Beyond the limit the frame
        // keeps its null table and members are searched in the entry.
        if (view->keyCount() <= maximumTabledKeys) {
            // Growing the outer list moves the inner vectors but not their buffers, so the table
            // pointers held by enclosing frames stay valid.
            if (memberTables.size() < nesting)
                memberTables.resize(nesting);
            // One table per depth, because the enclosing object is still reading from its own
            // while this one is decoded.
            auto& members = memberTables[nesting - 1];
            members.resize(view->keyCount(), { 0, none });
            frame.table = members.data();
            // A new stamp makes earlier contents stale at once, without clearing the table.
            frame.stamp = ++stamp;
            // The last of a repeated key wins, as in a dictionary.
            for (std::size_t i = 0, n = view->count(dictionary); i < n; ++i)
                members[view->keyNumber(view->key(dictionary, i))] = { frame.stamp, view->value(dictionary, i) };
        }
        // The decoder points at this frame, the path and the admitted list, which live on the
        // stack, so an object must not hold on to its decoder after decode returns.
        KeyedDecoder decoder(*this, &frame, &info.hierarchy, path, &admitted);
        instance->decode(decoder);
    } else if (references[uid] <= 1) {
        AnyValue value = builtIn(*info.builtIn, dictionary, info.classes, path, admitted);
        // With one reference in the archive, the value goes to that reader and no slot is made. An
        // array named by two parents takes the branch below and is kept for the second.
        status[uid] = 3;
        guard.finished = true;
        return value;
    } else {
        // Decoded first: decoding keeps other values, which may move the list.
        AnyValue value = builtIn(*info.builtIn, dictionary, info.classes, path, admitted);
        keptValue(uid) = std::move(value);
    }
    status[uid] = 2;
    guard.finished = true;
    // The kept value is copied out. For a custom object the copy holds the same shared pointer, so
    // the readers share one instance.
    return keptValue(uid);
}

// Counts the references inside one item without following them; the constructor calls it for
// "$top" and for each entry, so entries are scanned once and cycles do no harm.
void KeyedUnarchiver::State::countReferences(Ref item, std::size_t depth)
{
    switch (view->kind(item)) {
    case Kind::uid: {
        std::uint64_t uid = view->uid(item);
        // Stops at the largest count instead of wrapping to 0. The reader asks just whether there
        // is more than one.
        if (uid < references.size() && references[uid] < UINT32_MAX)
            ++references[uid];
        break;
    }
    case Kind::array:
        // Limits the recursion over inline nesting. References below the limit go uncounted, and
        // the cost of a count that is too low is an entry decoded again.
        if (depth < PropertyList::maximumDepth) {
            for (std::size_t i = 0, n = view->count(item); i < n; ++i)
                countReferences(view->element(item, i), depth + 1);
        }
        break;
    case Kind::dictionary:
        if (depth < PropertyList::maximumDepth) {
            for (std::size_t i = 0, n = view->count(item); i < n; ++i)
                countReferences(view->value(item, i), depth + 1);
        }
        break;
    default:
        break;
    }
}

namespace {

// Parses up to five numbers separated by blanks, tabs or newlines: "1 0.5 0" with its closing zero
// gives {1, 0.5, 0}. Empty text gives an empty list, which the caller rejects through its own
// minimum.
std::vector<double> components(std::span<const std::uint8_t> text, const PathLink* path)
{
    // The text ends at its first zero byte, if any. Plain decimal numbers are read without regard to the
    // locale; anything else (a sign, hexadecimal, out of range) is left to strtod as before.
    const char* cursor = reinterpret_cast<const char*>(text.data());
    const char* end = cursor + text.size();
    if (const void* zero = text.empty() ? nullptr : std::memchr(cursor, 0, text.size()))
        end = static_cast<const char*>(zero);
    auto delimits = [&](const char* at) { return at == end || *at == ' ' || *at == '\t' || *at == '\n'; };
    std::vector<double> numbers;
    numbers.reserve(4);
    while (true) {
        while (cursor != end && (*cursor == ' ' || *cursor == '\t' || *cursor == '\n'))
            ++cursor;
        if (cursor == end)
            break;
        // Tested when more text follows, so five numbers with trailing blanks pass and a sixth is
        // an error.
        if (numbers.size() == 5)
            throw corrupted(path, "The colour's components are not numbers.");
        double number = 0;
        auto [next, error] = std::from_chars(cursor, end, number);
        // from_chars takes no leading plus, stops at the x of a hexadecimal number and accepts
        // words such as "inf". The three tests send each of these to strtod.
        if (error != std::errc {} || !delimits(next) || !(std::isdigit(static_cast<unsigned char>(*cursor)) || *cursor == '.' || *cursor == '-')) {
            // strtod needs a closing zero, which the archive's bytes may lack, so the rest is
            // copied.
            std::string rest(cursor, end);
            char* stop = nullptr;
            number = std::strtod(rest.c_str(), &stop);
            // Nothing consumed means no number here. It also ensures progress: otherwise the
            // cursor moves at least one character and the loop ends.
            if (stop == rest.c_str())
                throw corrupted(path, "The colour's components are not numbers.");
            next = cursor + (stop - rest.c_str());
        }
        numbers.push_back(number);
        cursor = next;
    }
    return numbers;
}

// Accepts what an integer may have been archived as: a flag gives 1 or 0, 2.0 gives 2, while 2.5,
// text and nil give nothing.
std::optional<std::int64_t> integerOf(const std::optional<AnyValue>& value)
{
    if (!value)
        return std::nullopt;
    if (const auto* number = value->as<std::int64_t>())
        return *number;
    if (const auto* flag = value->as<bool>())
        return *flag ? 1 : 0;
    // Only integral reals inside the 64-bit range: converting any other is undefined.
    if (const auto* real = value->as<double>(); real && *real >= -0x1p63 && *real < 0x1p63 && *real == std::trunc(*real))
        return static_cast<std::int64_t>(*real);
    return std::nullopt;
}

// Accepts doubles and integers, so a time or size stored as the integer 12 reads as 12.0. Flags
// are not taken for numbers here.
std::optional<double> realOf(const std::optional<AnyValue>& value)
{
    if (!value)
        return std::nullopt;
    if (const auto* real = value->as<double>())
        return *real;
    if (const auto* number = value->as<std::int64_t>())
        return static_cast<double>(*number);
    return std::nullopt;
}

// Run lengths and attribute indexes of "NSAttributeInfo": pairs of unsigned numbers in base-128 groups, least
// significant first, the high bit marking that another group follows.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> attributeRuns(std::span<const std::uint8_t> info)
{
    // Every number takes at least one byte: sized for the most pairs, written through a pointer (growing the
    // vector pair by pair makes each step wait on the previous one's stores), then cut to those read.
    std::vector<std::pair<std::size_t, std::size_t>> runs(info.size() / 2);
    auto* out = runs.data();
    const std::uint8_t* cursor = info.data();
    const std::uint8_t* const end = cursor + info.size();
    // False when the bytes end inside a number or it needs more than 64 bits.
    auto next = [&](std::size_t& number) {
        // The bytes AC 02 give 2C, which is 44, plus 2 << 7, which is 256: together 300. The
        // shifts 0 to 56 allow nine groups; a number that goes on after them is refused.
        std::uint64_t value = 0;
        for (unsigned shift = 0; cursor != end && shift <= 56; shift += 7) {
            std::uint8_t byte = *cursor++;
            value |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) {
                number = static_cast<std::size_t>(value);
                return true;
            }
        }
        return false;
    };
    while (cursor != end) {
        // Most runs are shorter than 128 units and name one of the first 128 sets: one byte each.
        if (end - cursor >= 2 && !((cursor[0] | cursor[1]) & 0x80)) {
            *out++ = { cursor[0], cursor[1] };
            // Two small bytes are a complete pair: 05 00 is a run of 5 with set 0. The test for
            // two remaining bytes comes first in the condition, so the second is not read past the
            // end.
            cursor += 2;
            continue;
        }
        std::size_t length = 0, index = 0;
        // A length without an index, as when a single byte is left over, makes the whole run data
        // invalid.
        if (!next(length) || !next(index))
            return std::nullopt;
        *out++ = { length, index };
    }
    runs.resize(static_cast<std::size_t>(out - runs.data()));
    return runs;
}

// Rebuilds the three link forms that the archiver writes. What is neither a URL nor text becomes a
// set of named values, empty if the value has no members.
AttributedText::Link linkFrom(const AnyValue& value)
{
    if (const auto* url = value.as<URL>())
        return *url;
    if (const auto* text = value.as<std::string>())
        return *text;
    AttributedText::LinkObject object;
    const AnyValue::Dictionary* members = value.as<AnyValue::Dictionary>();
    // Three sources can supply the members: a dictionary, a generic record, or a NamedValuesObject
    // instance. The pointers lead into value, or into the instance it holds, so nothing is copied
    // before the loop.
    if (const auto* record = value.as<ArchivedRecord>())
        members = &record->members;
    if (auto named = instanceOf<NamedValuesObject>(value))
        members = &named->values();
    if (members) {
        // Strings, flags, integers and doubles are kept; nested objects and other types are left
        // out without an error.
        for (const auto& [key, member] : *members) {
            if (const auto* text = member.as<std::string>())
                object.values.emplace(key, *text);
            else if (const auto* flag = member.as<bool>())
                object.values.emplace(key, *flag);
            else if (const auto* number = member.as<std::int64_t>())
                object.values.emplace(key, *number);
            else if (const auto* real = member.as<double>())
                object.values.emplace(key, *real);
        }
    }
    return object;
}

// The attribute keys the reader keeps; the others are dropped.
constexpr std::array<std::string_view, 7> attributeKeys { "NSFont", "NSColor", "NSUnderline", "NSStrikethrough", "NSParagraphStyle", "NSLink", "NSAttachment" };

// The case numbers are positions in attributeKeys, so the two must be changed together. A value of
// the wrong type leaves font, colour and alignment as they were, and a position past the last case
// does nothing.
void applyAttribute(AttributedText::Attributes& result, std::size_t key, const AnyValue& member)
{
    switch (key) {
    case 0:
        if (const auto* font = member.as<ArchivedFont>())
            result.font = AttributedText::Font { font->name, font->pointSize, font->symbolicTraits() };
        break;
    case 1:
        if (const auto* color = member.as<ArchivedColor>())
            result.foregroundColor = *color;
        break;
    case 2:
        result.underlineStyle = integerOf(member);
        break;
    case 3:
        result.strikethroughStyle = integerOf(member);
        break;
    case 4:
        if (const auto* style = member.as<ArchivedRecord>()) {
            auto alignment = style->members.find("NSAlignment");
            auto raw = alignment == style->members.end() ? std::nullopt : integerOf(alignment->second);
            // Checked before the cast, so a number outside 0 to 4 from the archive does not become
            // an enumerator that does not exist.
            if (raw && *raw >= 0 && *raw <= 4)
                result.alignment = static_cast<AttributedText::Alignment>(*raw);
        }
        break;
    case 5:
        result.link = linkFrom(member);
        break;
    case 6:
        result.attachment = member;
        break;
    }
}

// Returns the array's size, 7, for a name that is not listed; callers and applyAttribute treat
// that as a key to ignore.
std::size_t attributeKey(std::string_view key)
{
    return static_cast<std::size_t>(std::find(attributeKeys.begin(), attributeKeys.end(), key) - attributeKeys.begin());
}

// The general way, from a dictionary already decoded. Something other than a dictionary gives an
// empty set of attributes.
AttributedText::Attributes attributesFrom(const AnyValue& value)
{
    AttributedText::Attributes result;
    const auto* dictionary = value.as<AnyValue::Dictionary>();
    if (!dictionary)
        return result;
    for (const auto& [key, member] : *dictionary)
        applyAttribute(result, attributeKey(key), member);
    return result;
}

}

// Reads the text, then the attributes, then the runs. "NSAttributes" is a list with run data
// beside it, or one dictionary for the whole text. attributeTable tries the list form quickly;
// when it returns nothing, the member is decoded the general way.
AttributedText KeyedUnarchiver::State::attributedText(Ref entry, const PathLink* path, const std::vector<std::string>& admitted)
{
    // Declared out here because text may be a view into it; the decoded string must live until the
    // conversion to UTF-16.
    std::optional<AnyValue> string;
    std::optional<std::string_view> text;
    if (Ref plain = plainMember(entry, "NSString", Kind::string, path, admitted); plain != none) {
        text = view->string(plain);
    } else {
        string = member(entry, "NSString", path, admitted);
        if (const std::string* decoded = string ? string->as<std::string>() : nullptr)
            text = *decoded;
    }
    if (!text) {
        PathLink link { path, "NSString" };
        throw mismatch(&link, "An attributed text needs its string.");
    }
    std::u16string units = utf16FromUTF8(*text);
    std::optional<AttributeTable> table;
    if (Ref found = view->member(entry, "NSAttributes"); found != none)
        table = attributeTable(found, path, admitted);
    std::optional<AnyValue> attributes;
    const AnyValue::Array* list = nullptr;
    if (!table) {
        attributes = member(entry, "NSAttributes", path, admitted);
        // Without attributes the text stands alone, and run data is neither needed nor looked at.
        if (!attributes)
            return AttributedText(std::move(units), {});
        list = attributes->as<AnyValue::Array>();
        // A single dictionary covers the whole text, the form the archiver writes for at most one
        // run.
        if (!list)
            return AttributedText(std::move(units), attributesFrom(*attributes));
    }
    // Like the string above, this keeps decoded bytes alive for the span that points into them.
    std::optional<AnyValue> infoValue;
    std::optional<std::span<const std::uint8_t>> info;
    if (Ref plain = plainMember(entry, "NSAttributeInfo", Kind::data, path, admitted); plain != none) {
        info = view->data(plain);
    } else {
        infoValue = member(entry, "NSAttributeInfo", path, admitted);
        if (const Data* decoded = infoValue ? infoValue->as<Data>() : nullptr)
            info = std::span<const std::uint8_t>(*decoded);
    }
    auto runs = info ? attributeRuns(*info) : std::nullopt;
    // With a list of attribute sets the runs are required, since nothing else says where each set
    // applies. Missing and malformed data end in the same error.
    if (!runs) {
        PathLink link { path, "NSAttributeInfo" };
        throw corrupted(&link, "The attributed text's runs cannot be read.");
    }
    if (table)
        return AttributedText::withRuns(std::move(units), *table, *runs);
    // Each attribute dictionary that a run within the text names is read once; the runs refer to it by index
    // (an archive may hold very many runs). Runs past the end of the text are cut off; text after the last
    // run keeps no attributes.
    std::vector<std::shared_ptr<const AttributedText::Attributes>> read(list->size());
    // For 8 units and the runs (5,0), (3,1), (2,0), the position is 8 before the third run, so the
    // loop ends there and no further set is converted.
    std::size_t position = 0;
    for (const auto& [length, index] : *runs) {
        if (position >= units.size())
            break;
        // An index beyond the list is passed over here. A set named by many runs is converted on
        // its first use.
        if (index < list->size() && !read[index])
            read[index] = std::make_shared<const AttributedText::Attributes>(attributesFrom((*list)[index]));
        // Adding at most what is left keeps the position within the text, and a huge length from
        // the archive cannot overflow it.
        position += std::min(length, units.size() - position);
    }
    return AttributedText::withRuns(std::move(units), read, *runs);
}

// The common shape of an attributed text's attribute list, read straight from the parsed entries: a list
// entry of dictionary entries with string keys. The attribute values themselves (fonts, colours, links) go
// through the general decoder, memoised as ever; the list and the dictionaries are never built as values, and
// members the reader drops are decoded only to be checked. Any other shape (or an entry already met) gives
// nothing, and the caller decodes the list the general way, which reports what is wrong with it.
std::optional<KeyedUnarchiver::State::AttributeTable> KeyedUnarchiver::State::attributeTable(Ref reference, const PathLink* path, const std::vector<std::string>& admitted)
{
    // Accepts a reference to an entry not yet touched, of the expected built-in kind and an
    // admitted class. A registered factory for that class disqualifies it, since the general
    // decoder must then create the object.
    auto plainEntry = [&](Ref item, BuiltIn kind) -> Ref {
        if (view->kind(item) != Kind::uid)
            return none;
        std::uint64_t uid = view->uid(item);
        if (uid >= objectCount || status[uid] != 0)
            return none;
        Ref dictionary = objectAt(uid);
        if (!isObjectEntry(dictionary))
            return none;
        const ClassInfo& info = classOf(dictionary, path);
        if (info.factory || info.builtIn != kind || !admits(info, admitted))
            return none;
        return dictionary;
    };
    auto arrayMember = [&](Ref entry, std::string_view key) -> Ref {
        Ref found = view->member(entry, key);
        return found != none && view->kind(found) == Kind::array ? found : none;
    };
    // Gives a key's text whether it is inline or one reference away. Nil and other kinds give
    // nothing, which rules out the quick way.
    auto keyText = [&](Ref item) -> std::optional<std::string_view> {
        if (view->kind(item) == Kind::uid) {
            std::uint64_t uid = view->uid(item);
            if (uid >= objectCount)
                return std::nullopt;
            item = objectAt(uid);
        }
        if (!view->isString(item) || view->string(item) == "$null")
            return std::nullopt;
        return view->string(item);
    };

    // The list and a dictionary in it take two levels, so that room must exist in advance. The
    // keys are strings read without value, so the admission of NSString is checked here once for
    // them all.
    if (nesting + 2 >= maximumNesting || (secure && std::find(admitted.begin(), admitted.end(), "NSString") == admitted.end()))
        return std::nullopt;
    // The whole shape is checked before a value is decoded. Giving up during this pass leaves the
    // status list untouched, and the general decoder starts from a clean state.
    Ref elements = none;
    try {
        Ref list = plainEntry(reference, BuiltIn::array);
        elements = list != none ? arrayMember(list, "NS.objects") : none;
        if (elements == none)
            return std::nullopt;
        for (std::size_t i = 0, n = view->count(elements); i < n; ++i) {
            Ref dictionary = plainEntry(view->element(elements, i), BuiltIn::dictionary);
            Ref keys = dictionary != none ? arrayMember(dictionary, "NS.keys") : none;
            Ref values = dictionary != none ? arrayMember(dictionary, "NS.objects") : none;
            // Keys and values are paired by position. A mismatch is left to the general decoder,
            // which reports it.
            if (keys == none || values == none || view->count(keys) != view->count(values))
                return std::nullopt;
            for (std::size_t k = 0, count = view->count(keys); k < count; ++k) {
                if (!keyText(view->element(keys, k)))
                    return std::nullopt;
            }
        }
    } catch (const DecodingError&) {
        return std::nullopt; // a broken class entry: reported at its path by the general decoder
    }

    // Marked as being decoded while read, as the general decoder does, so that a value referring back to the
    // list or one of its dictionaries is refused as a cycle; unmarked afterwards (nothing is memoised).
    struct Mark {
        State& state;
        std::uint64_t uid;
        // Raising the nesting also matters for the member tables: instances decoded inside get a
        // table of their own level and not the one the enclosing object is reading.
        Mark(State& state, std::uint64_t uid) : state(state), uid(uid) { state.status[uid] = 1; ++state.nesting; }
        ~Mark() { state.status[uid] = 0; --state.nesting; }
    };
    PathLink listLink { path, "NSAttributes" };
    // The first pass has shown that reference is a valid index with status 0, which is why it can
    // be marked without another check.
    Mark listMark(*this, view->uid(reference));
    AttributeTable table;
    table.reserve(view->count(elements));
    // Maps a dictionary's index to its first place in the table. A list that names one dictionary
    // twice gets the same shared attributes in both places, and run indexes still match the list's
    // positions.
    std::unordered_map<std::uint64_t, std::size_t> seen;
    for (std::size_t i = 0, n = view->count(elements); i < n; ++i) {
        std::uint64_t uid = view->uid(view->element(elements, i));
        if (auto earlier = seen.find(uid); earlier != seen.end()) {
            table.push_back(table[earlier->second]);
            continue;
        }
        PathLink elementLink { &listLink, {}, i, true };
        // The first pass saw status 0, but decoding the values of an earlier element can reach
        // this dictionary in the meantime.
        if (status[uid] != 0) {
            // Decoded meanwhile through a value read earlier in the list: taken as decoded.
            auto decoded = entry(uid, &elementLink, admitted, false, false);
            seen.emplace(uid, table.size());
            table.push_back(std::make_shared<const AttributedText::Attributes>(decoded ? attributesFrom(*decoded) : AttributedText::Attributes {}));
            continue;
        }
        Ref dictionary = objectAt(uid);
        Ref keys = arrayMember(dictionary, "NS.keys");
        Ref values = arrayMember(dictionary, "NS.objects");
        Mark mark(*this, uid);
        // The last value of a key wins, as in a decoded dictionary; nil values are no entries.
        std::array<std::optional<AnyValue>, attributeKeys.size()> kept;
        for (std::size_t k = 0, count = view->count(keys); k < count; ++k) {
            // Dereferenced without a test because the first pass accepted each key of each
            // dictionary.
            std::string_view name = *keyText(view->element(keys, k));
            PathLink valueLink { &elementLink, name };
            // Decoded before the name is looked up, so an unwanted member with a class that is not
            // admitted still raises its error.
            if (auto member = value(view->element(values, k), &valueLink, admitted, false)) {
                if (std::size_t key = attributeKey(name); key < kept.size())
                    kept[key] = std::move(*member);
            }
        }
        AttributedText::Attributes attributes;
        // Applied once the dictionary is read through, so an earlier value for a repeated key
        // leaves no trace.
        for (std::size_t key = 0; key < kept.size(); ++key) {
            if (kept[key])
                applyAttribute(attributes, key, *kept[key]);
        }
        seen.emplace(uid, table.size());
        table.push_back(std::make_shared<const AttributedText::Attributes>(std::move(attributes)));
    }
    return table;
}

// Reads a colour by the component key that is present. A catalog colour is the exception: it has
// names and perhaps a fallback, and returns before components are looked for.
ArchivedColor KeyedUnarchiver::State::color(Ref entry, const PathLink* path, const std::vector<std::string>& admitted)
{
    // The component texts are plain data members; reading them must not depend on NSData being admitted.
    static const std::vector<std::string> plain { "NSString", "NSData", "NSColor" };
    // An absent member gives nothing, so the next key is tried; a member that is present but
    // unreadable throws and ends the search.
    auto bytes = [&](std::string_view key) -> std::optional<std::vector<double>> {
        Ref found = view->member(entry, key);
        if (found == none)
            return std::nullopt;
        PathLink link { path, key };
        // Plain data (the usual form) is read where it lies, without a decoded copy.
        Ref item = found;
        if (view->kind(item) == Kind::uid)
            item = view->uid(item) < objectCount ? objectAt(view->uid(item)) : none;
        if (item != none && view->kind(item) == Kind::data)
            return components(view->data(item), &link);
        // Covers data wrapped in an object entry. Nil ends here as well and is reported as a
        // mismatch.
        auto value = this->value(found, &link, plain, false);
        const Data* data = value ? value->as<Data>() : nullptr;
        if (!data)
            throw mismatch(&link, "A colour's components are data.");
        return components(*data, &link);
    };
    ArchivedColor color;
    auto space = integerOf(member(entry, "NSColorSpace", path, plain));
    // The same number that the archiver writes for catalog colours. A missing "NSColorSpace" is an
    // empty optional, which does not equal 6, so the component keys decide.
    if (space == 6) {
        color.space = ArchivedColor::Space::catalog;
        auto catalog = member(entry, "NSCatalogName", path, plain);
        auto name = member(entry, "NSColorName", path, plain);
        color.catalogName = catalog && catalog->as<std::string>() ? *catalog->as<std::string>() : "";
        color.colorName = name && name->as<std::string>() ? *name->as<std::string>() : "";
        // The fallback is a complete colour object, decoded through value with its own nesting and
        // cycle checks, and is reduced here to its rgba form.
        if (auto fallback = member(entry, "NSColor", path, plain)) {
            if (const auto* archived = fallback->as<ArchivedColor>())
                color.fallback = archived->rgba();
        }
        return color;
    }
    // The order settles which one counts if several are present: "NSRGB", "NSWhite", "NSCMYK",
    // then the generic "NSComponents".
    if (auto rgb = bytes("NSRGB")) {
        color.space = ArchivedColor::Space::rgb;
        color.components = std::move(*rgb);
    } else if (auto white = bytes("NSWhite")) {
        color.space = ArchivedColor::Space::white;
        color.components = std::move(*white);
    } else if (auto cmyk = bytes("NSCMYK")) {
        color.space = ArchivedColor::Space::cmyk;
        color.components = std::move(*cmyk);
    } else if (auto generic = bytes("NSComponents")) {
        color.components = std::move(*generic);
        // Without a named space the count has to tell: up to two numbers are white, five are cmyk,
        // and three or four are rgb.
        color.space = color.components.size() <= 2 ? ArchivedColor::Space::white : color.components.size() == 5 ? ArchivedColor::Space::cmyk : ArchivedColor::Space::rgb;
    } else {
        throw corrupted(path, "The colour has no components.");
    }
    // The least number of components per space; one more may follow them. "1 0.5" under "NSRGB"
    // has two of the three needed and is refused.
    std::size_t needed = color.space == ArchivedColor::Space::white ? 1 : color.space == ArchivedColor::Space::cmyk ? 4 : 3;
    if (color.components.size() < needed)
        throw corrupted(path, "The colour has too few components.");
    return color;
}

// Builds one value of a built-in kind from an object entry. object has already checked the class
// and marked the entry, so nested reads here take part in the cycle check. Where a reader passes
// its own short class list instead of the caller's, those parts belong to the format and need no
// admission.
AnyValue KeyedUnarchiver::State::builtIn(BuiltIn kind, Ref entry, const std::vector<std::string>& classes, const PathLink* path, const std::vector<std::string>& admitted)
{
    // A missing list gives none, which the callers treat as empty; a member that is not a list is
    // an error.
    auto listOf = [&](std::string_view key) -> Ref {
        Ref found = view->member(entry, key);
        if (found == none)
            return none;
        if (view->kind(found) != Kind::array) {
            PathLink link { path, key };
            throw mismatch(&link, "Expected a list of references.");
        }
        return found;
    };
    switch (kind) {
    case BuiltIn::string: {
        auto text = member(entry, "NS.string", path, admitted);
        if (!text || !text->as<std::string>()) {
            PathLink link { path, "NS.string" };
            throw mismatch(&link, "A string object holds no string.");
        }
        return *text;
    }
    case BuiltIn::array: {
        AnyValue::Array result;
        if (Ref elements = listOf("NS.objects"); elements != none) {
            std::size_t count = view->count(elements);
            result.reserve(count);
            // Paths name elements as the collection's own: Children[2], not Children.NS.objects[2].
            for (std::size_t i = 0; i < count; ++i) {
                PathLink link { path, {}, i, true };
                // Nil elements are skipped, so the result can be shorter than the archived list
                // and its positions can differ from those in the paths.
                if (auto element = value(view->element(elements, i), &link, admitted, false))
                    result.push_back(std::move(*element));
            }
        }
        return result;
    }
    case BuiltIn::dictionary: {
        AnyValue::Dictionary result;
        Ref keys = listOf("NS.keys");
        Ref values = listOf("NS.objects");
        std::size_t count = keys != none ? view->count(keys) : 0;
        // A missing list counts as 0, so a dictionary with neither list is valid and empty, while
        // one with keys alone is an error.
        if ((values != none ? view->count(values) : 0) != count)
            throw corrupted(path, "A dictionary's keys and values do not pair up.");
        PathLink keysLink { path, "NS.keys" };
        for (std::size_t i = 0; i < count; ++i) {
            PathLink keyLink { &keysLink, {}, i, true };
            // Keys are decoded as ordinary values, so NSString must be admitted. A nil key has no
            // name and is refused as a mismatch.
            auto key = value(view->element(keys, i), &keyLink, admitted, false);
            const std::string* name = key ? key->as<std::string>() : nullptr;
            if (!name)
                throw mismatch(&keyLink, "Dictionary keys must be strings.");
            PathLink valueLink { path, *name };
            // A nil value leaves no entry. A repeated key takes the last value that is not nil.
            if (auto element = value(view->element(values, i), &valueLink, admitted, false))
                result.insert_or_assign(*name, std::move(*element));
        }
        return result;
    }
    case BuiltIn::data: {
        // "NS.data" is tried before "NS.bytes", and the first one present decides the result or
        // the error. With neither, the object is empty data.
        for (std::string_view key : { "NS.data", "NS.bytes" }) {
            Ref found = view->member(entry, key);
            if (found == none)
                continue;
            if (view->kind(found) == Kind::data) {
                auto bytes = view->data(found);
                return AnyValue::object(Data(bytes.begin(), bytes.end()));
            }
            PathLink link { path, key };
            static const std::vector<std::string> dataOnly { "NSData" };
            auto inner = value(found, &link, dataOnly, false);
            if (inner && inner->as<Data>())
                return *inner;
            throw mismatch(&link, "A data object holds no bytes.");
        }
        return AnyValue::object(Data {});
    }
    case BuiltIn::date: {
        auto time = realOf(member(entry, "NS.time", path, admitted));
        if (!time) {
            PathLink link { path, "NS.time" };
            throw mismatch(&link, "A date needs its time.");
        }
        return Date { *time };
    }
    case BuiltIn::url: {
        // The text and base of a URL are read under this list, so a caller that admits just NSURL
        // can read one.
        static const std::vector<std::string> urlParts { "NSString", "NSURL" };
        auto relative = member(entry, "NS.relative", path, urlParts);
        const std::string* text = relative ? relative->as<std::string>() : nullptr;
        if (!text) {
            PathLink link { path, "NS.relative" };
            throw mismatch(&link, "A URL needs its text.");
        }
        std::optional<URL> url;
        // A nil base, which is what the archiver writes, comes back empty, and the text is then
        // parsed on its own.
        if (auto base = member(entry, "NS.base", path, urlParts)) {
            const URL* baseURL = base->as<URL>();
            if (!baseURL) {
                PathLink link { path, "NS.base" };
                throw mismatch(&link, "A URL's base must be a URL.");
            }
            url = URL::parse(*text, *baseURL);
        } else {
            url = URL::parse(*text);
        }
        // The older applications kept such a URL's text; so does the reader.
        if (!url)
            return AnyValue(*text);
        return AnyValue::object(*url);
    }
    case BuiltIn::color:
        return AnyValue::object(color(entry, path, admitted));
    case BuiltIn::font: {
        static const std::vector<std::string> plain { "NSString" };
        auto name = member(entry, "NSName", path, plain);
        ArchivedFont font;
        // Missing parts do not fail a font: the name becomes empty, the size 12 and the flags 16.
        font.name = name && name->as<std::string>() ? *name->as<std::string>() : "";
        font.pointSize = realOf(member(entry, "NSSize", path, plain)).value_or(12);
        font.flags = integerOf(member(entry, "NSfFlags", path, plain)).value_or(16);
        return AnyValue::object(std::move(font));
    }
    case BuiltIn::attributedText:
        return AnyValue::object(attributedText(entry, path, admitted));
    case BuiltIn::null:
        return AnyValue();
    case BuiltIn::record: {
        // What the member classes hold is kept as far as it decodes; members that do not are left out.
        ArchivedRecord record;
        // The full archived list, including unknown subclasses ahead of the resolved name, so
        // isKindOf answers for them too.
        record.classHierarchy = classes;
        // In the order of their keys, the last of a repeated key counting.
        std::vector<std::pair<std::string_view, Ref>> members;
        for (std::size_t i = 0, n = view->count(entry); i < n; ++i)
            members.emplace_back(view->string(view->key(entry, i)), view->value(entry, i));
        // A stable sort keeps equal keys in archive order, so the last of them is the last one
        // written.
        std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto& [key, member] = members[i];
            // For the sorted keys A, A, B the first A sees its equal next to it and is skipped,
            // the second is decoded, and then B.
            if (key == "$class" || (i + 1 < members.size() && members[i + 1].first == key))
                continue;
            PathLink link { path, key };
            try {
                if (auto decoded = value(member, &link, admitted, false))
                    record.members.emplace(std::string(key), std::move(*decoded));
            } catch (const DecodingError&) {
            }
        }
        return AnyValue::object(std::move(record));
    }
    }
    return AnyValue();
}

// KeyedUnarchiver

KeyedUnarchiver::KeyedUnarchiver(const Data& bytes, std::optional<std::string> source)
    : state_(std::make_unique<State>())
{
    // Taken over first, because the errors thrown below already name the source.
    state_->source = std::move(source);
    try {
        state_->view.emplace(bytes);
    } catch (const PropertyListError& error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {}, std::string("The data is no keyed archive: ") + error.what(), state_->source);
    }
    using Kind = State::Kind;
    const auto& view = *state_->view;
    State::Ref root = view.top();
    State::Ref top = view.kind(root) == Kind::dictionary ? view.member(root, "$top") : State::none;
    State::Ref objects = view.kind(root) == Kind::dictionary ? view.member(root, "$objects") : State::none;
    // The outer shape is settled here once, so later code can use top and objects without checking
    // their kinds.
    if (top == State::none || view.kind(top) != Kind::dictionary || objects == State::none || view.kind(objects) != Kind::array)
        throw DecodingError(DecodingError::Kind::dataCorrupted, {}, "The data is no keyed archive: \"$top\" or \"$objects\" is missing.", state_->source);
    state_->top = top;
    state_->objects = objects;
    state_->objectCount = view.count(objects);
    state_->classKey = view.keyNumber("$class");
    // These three lists are indexed by uid and have one element per entry, so a single comparison
    // with objectCount covers them.
    state_->status.assign(state_->objectCount, 0);
    state_->valueIndex.assign(state_->objectCount, UINT32_MAX);
    state_->references.assign(state_->objectCount, 0);
    // The roots count as references too: an object named by "$top" and by a parent has two and is
    // kept for both.
    state_->countReferences(top, 0);
    for (std::size_t i = 0; i < state_->objectCount; ++i)
        state_->countReferences(view.element(objects, i), 0);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// Replaces an earlier factory of that name. The memo is emptied because a class resolved to a
// built-in, or to nothing, may now resolve to this factory; entries already decoded are not read
// again on that account.
void KeyedUnarchiver::setClass(std::string archivedName, Factory factory)
{
    state_->table.insert_or_assign(std::move(archivedName), std::move(factory));
    state_->classInfo.clear();
}
void KeyedUnarchiver::setRequiresSecureCoding(bool secure) { state_->secure = secure; }
void KeyedUnarchiver::setContext(std::any context) { state_->context = std::move(context); }

// Empty when the key is missing and when the value is nil. The admitted classes apply to the whole
// tree unless held names more for the inner objects; then the root is checked first against its
// own list.
std::optional<AnyValue> KeyedUnarchiver::decodeTopLevelObject(std::string_view key, const std::vector<std::string>& admitted, const std::vector<std::string>& held)
{
    State::Ref found = state_->view->member(state_->top, key);
    if (found == State::none)
        return std::nullopt;
    PathLink link { nullptr, key };
    try {
        if (held.empty())
            return state_->value(found, &link, admitted, false);
        // The top object is checked against its own classes; what it holds may also be of the held ones.
        state_->value(found, &link, admitted, false, /* checkOnly */ true);
        // Decoding has one list for root and members, so without the check above, a root of a
        // merely held class would be accepted.
        std::vector<std::string> inner = admitted;
        inner.insert(inner.end(), held.begin(), held.end());
        return state_->value(found, &link, inner, false);
    } catch (const DecodingError& error) {
        // The source is added here, at the outermost call, since the errors raised further in know
        // just the path. One that already has a source goes on unchanged.
        if (state_->source && !error.source())
            throw error.withSource(*state_->source);
        throw;
    }
}

// Class names to pass as admitted or held when attributed texts are to be read with their usual
// contents.
const std::vector<std::string>& KeyedUnarchiver::attributedTextClasses()
{
    static const std::vector<std::string> classes {
        "NSAttributedString", "NSString", "NSDictionary", "NSArray", "NSData", "NSDate", "NSNumber", "NSNull", "NSURL", "NSColor", "NSFont",
        "NSParagraphStyle", "NSTextTab", "NSShadow", "NSTextAttachment", "NSFileWrapper", "NSImage",
    };
    return classes;
}

// KeyedDecoder

namespace {
// The decoder stores its frame and path as untyped pointers; these two casts are their counterpart
// and must match what object passes to its constructor.
const KeyedUnarchiver::State::Frame& frameOf(const void* object) { return *static_cast<const KeyedUnarchiver::State::Frame*>(object); }
const PathLink* linkOf(const void* path) { return static_cast<const PathLink*>(path); }
}

namespace {
// Gives each MemberKey its own slot for the whole process. Slots are not handed back and the
// number lists grow with them, so keys should be made once, as static objects, and not per read.
std::atomic<std::uint32_t> memberKeySlots { 0 };
}

MemberKey::MemberKey(std::string_view name)
    : name_(name)
    , slot_(memberKeySlots.fetch_add(1, std::memory_order_relaxed))
{
}

// Asks whether the member is stored, not whether it has a value: one that refers to "$null" counts
// as present, though decodeObject gives nothing for it.
bool KeyedDecoder::contains(std::string_view key) const
{
    return key != "$class" && state_->memberOf(frameOf(object_), key) != KeyedUnarchiver::State::none;
}

bool KeyedDecoder::contains(const MemberKey& key) const { return state_->memberOf(frameOf(object_), key) != KeyedUnarchiver::State::none; }

std::vector<std::string> KeyedDecoder::allKeys() const
{
    // Sorted and each once, as the keys of a dictionary.
    const auto& view = *state_->view;
    // Walks the entry itself, because the member table goes by key number and may also hold stale
    // slots.
    auto entry = frameOf(object_).entry;
    std::vector<std::string> keys;
    for (std::size_t i = 0, n = view.count(entry); i < n; ++i) {
        std::string_view key = view.string(view.key(entry, i));
        if (key != "$class")
            keys.emplace_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Shared by the strong and weak reads that take a key as text. "$class" is treated as absent, as
// memberFirstRead does for a MemberKey.
std::optional<AnyValue> KeyedDecoder::read(std::string_view key, const std::vector<std::string>& admitted, bool weak)
{
    if (key == "$class")
        return std::nullopt;
    return readFound(state_->memberOf(frameOf(object_), key), key, admitted, weak);
}

std::optional<AnyValue> KeyedDecoder::readFound(std::uint32_t found, std::string_view key, const std::vector<std::string>& admitted, bool weak)
{
    if (found == KeyedUnarchiver::State::none)
        return std::nullopt;
    PathLink link { linkOf(path_), key };
    // An empty list means that the member is read under the classes admitted for the object
    // itself, not that nothing is admitted.
    return state_->value(found, &link, admitted.empty() ? *admitted_ : admitted, weak);
}

KeyedDecoder::InlineNumber KeyedDecoder::decodeInlineNumber(std::string_view key) const
{
    if (key == "$class")
        return {};
    return inlineNumber(state_->memberOf(frameOf(object_), key));
}

KeyedDecoder::InlineNumber KeyedDecoder::decodeInlineNumber(const MemberKey& key) const { return inlineNumber(state_->memberOf(frameOf(object_), key)); }

// Reads a number without building an AnyValue. The result tells three cases apart: a default one
// for a missing or nil member, true with the number, and true without one when something else is
// stored there. Numbers need no admission, here as in value and entry.
KeyedDecoder::InlineNumber KeyedDecoder::inlineNumber(std::uint32_t found) const
{
    using Kind = KeyedUnarchiver::State::Kind;
    if (found == KeyedUnarchiver::State::none)
        return {};
    const auto& view = *state_->view;
    // As State::value and State::entry give them: an NSNumber written with encodeObject stands in "$objects".
    if (view.kind(found) == Kind::uid) {
        auto uid = view.uid(found);
        // An index out of range is reported as present but not a number, so the caller can still
        // go to the general read and get its error.
        if (uid >= state_->objectCount)
            return { true, std::nullopt };
        found = state_->objectAt(uid);
        if (view.kind(found) == Kind::string && view.string(found) == "$null")
            return {};
    }
    switch (view.kind(found)) {
    case Kind::boolean:
        return { true, view.boolean(found) };
    case Kind::integer:
        return { true, view.integer(found) };
    case Kind::bigInteger:
        return { true, static_cast<double>(view.bigInteger(found)) };
    case Kind::real:
        return { true, view.real(found) };
    default:
        return { true, std::nullopt };
    }
}

std::optional<AnyValue> KeyedDecoder::decodeObject(std::string_view key, const std::vector<std::string>& admitted) { return read(key, admitted, false); }
std::optional<AnyValue> KeyedDecoder::decodeObject(const MemberKey& key, const std::vector<std::string>& admitted)
{
    return readFound(state_->memberOf(frameOf(object_), key), key.name(), admitted, false);
}
// For references back to an object that is still being decoded, such as a parent. The object may
// be incomplete, so it should be stored and not used yet.
std::optional<AnyValue> KeyedDecoder::decodeWeakObject(std::string_view key, const std::vector<std::string>& admitted) { return read(key, admitted, true); }
bool KeyedDecoder::requiresSecureCoding() const { return state_->secure; }
// A pointer to the unarchiver's own context, so a change made by one object is seen by those
// decoded after it.
std::any* KeyedDecoder::contextValue() const { return &state_->context; }
CodingPath KeyedDecoder::codingPath() const { return pathOf(linkOf(path_)); }

// Lets a custom object report a bad member at its path; the link for the key is needed just until
// the path has been built.
DecodingError KeyedDecoder::dataCorrupted(std::string_view key, std::string debugDescription) const
{
    PathLink link { linkOf(path_), key };
    return corrupted(&link, std::move(debugDescription));
}


// NamedValuesObject

void NamedValuesObject::decode(KeyedDecoder& coder)
{
    static const std::vector<std::string> plain { "NSString", "NSNumber" };
    for (const std::string& key : coder.allKeys()) {
        try {
            auto value = coder.decodeObject(key, plain);
            // Lists, nested objects and dates that did decode are dropped here, so values_ gains
            // nothing but text, flags, integers and doubles from an archive.
            if (value && (value->as<std::string>() || value->as<bool>() || value->as<std::int64_t>() || value->as<double>()))
                values_.insert_or_assign(key, std::move(*value));
        } catch (const DecodingError&) {
        }
    }
}

// Writes the values back under the same names, which makes the object's keys in the new archive
// those held in values_.
void NamedValuesObject::encode(KeyedEncoder& coder) const
{
    for (const auto& [key, value] : values_)
        coder.encodeObject(key, value);
}

}
