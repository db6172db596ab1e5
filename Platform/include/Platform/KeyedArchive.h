#pragma once

#include "Platform/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

/// A keyed archive (a property list with "$archiver", "$top" and "$objects", whose objects refer to each
/// other by UID) read as data: objects are looked up and their members read, and no object of any class the
/// archive names is ever created. Every lookup is bounds-checked; a walk follows one reference per call, so
/// references that form cycles cannot make it loop.
class KeyedArchive {
public:
    class Object;

    /// Throws PropertyListError when the bytes are no property list or lack "$top" and "$objects".
    static KeyedArchive read(const Data& bytes);

    /// The object under a key of "$top", or absent.
    std::optional<Object> top(std::string_view key) const;
    /// The object of a UID; absent when the UID lies outside "$objects".
    std::optional<Object> object(PropertyList::UID uid) const;

private:
    explicit KeyedArchive(PropertyList root, PropertyList::Array objects)
        : root_(std::move(root))
        , objects_(std::move(objects))
    {
    }

    PropertyList root_;
    PropertyList::Array objects_;
};

/// An entry of the archive, or a value stored inline in another entry. Borrows the archive.
class KeyedArchive::Object {
public:
    Object(const KeyedArchive& archive, PropertyList value)
        : archive_(&archive)
        , value_(std::move(value))
    {
    }

    const PropertyList& value() const { return value_; }
    /// The "$null" entry that stands for nil.
    bool isNull() const;
    /// The class of an object entry ("$classname" of its "$class"); absent for plain values.
    std::optional<std::string> className() const;
    /// The class and its superclasses ("$classes"), most derived first.
    std::vector<std::string> classHierarchy() const;
    bool isKindOf(std::string_view className) const;

    /// A member of an object entry: a UID resolved to its entry, an inline value as it is; absent when the
    /// member is missing, nil, or points outside the archive.
    std::optional<Object> member(std::string_view key) const;
    /// The keys of an object entry's members, without "$class".
    std::vector<std::string> memberKeys() const;

    /// A string entry, or a mutable string's "NS.string".
    std::optional<std::string> string() const;
    /// Data, or a mutable data's "NS.data" (or "NS.bytes").
    std::optional<Data> data() const;
    std::optional<std::int64_t> integer() const;
    /// A real or an integer.
    std::optional<double> real() const;
    std::optional<bool> boolean() const;
    /// The elements of an array or set ("NS.objects"); nil elements are left out.
    std::optional<std::vector<Object>> array() const;
    /// The pairs of a dictionary ("NS.keys" with "NS.objects"); absent when the two do not pair up.
    std::optional<std::vector<std::pair<Object, Object>>> dictionary() const;

private:
    friend class KeyedArchive;

    std::optional<Object> resolve(const PropertyList& value) const;
    std::optional<std::vector<Object>> resolveAll(const PropertyList* list) const;

    const KeyedArchive* archive_;
    PropertyList value_;
};

}
