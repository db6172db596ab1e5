#pragma once

// Reading and writing helpers of the dev kind records: strict keys throw Platform::DecodingError naming
// the key, lenient keys give nothing for a wrong type; a missing key and null are alike everywhere.

#include "TNElement/DevPropertyKinds.h"

#include <Platform/AnyValue.h>
#include <TNZelvoIL/ContextValue.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement::Dev::detail {

using JSON = Platform::JSON;

/// The member under `key`, or null when it is missing or null.
const JSON* member(const JSON& object, std::string_view key);
[[noreturn]] void failType(std::string_view key, std::string_view expected, const JSON& found);
[[noreturn]] void failData(std::string_view key, std::string description);
/// The record's object; throws typeMismatch when the source is none.
const JSON& requireObject(const SourceJSON& source);

std::optional<std::string> strictText(const JSON& object, std::string_view key);
std::optional<bool> strictBool(const JSON& object, std::string_view key);
std::optional<std::int64_t> strictInteger(const JSON& object, std::string_view key);
std::optional<TNZelvoIL::TNElementValue> strictValue(const JSON& object, std::string_view key);
std::optional<std::string> lenientText(const JSON& object, std::string_view key);
/// A JSON value as a dynamic value; throws when it reads as none.
TNZelvoIL::TNElementValue readValue(const JSON& value, std::string_view key);
/// An object whose every member reads as a dynamic value; nothing otherwise.
std::optional<ValueMap> valueMap(const JSON* value);

/// An array of item objects read by `read`; throws for a value that is no array or an item that fails.
template <typename Item>
std::optional<std::vector<Item>> strictItems(const SourceJSON& owner, const JSON& object, std::string_view key)
{
    const JSON* items = member(object, key);
    if (!items)
        return std::nullopt;
    if (!items->is_array())
        failType(key, "Array", *items);
    std::vector<Item> read;
    read.reserve(items->size());
    for (const auto& item : *items)
        read.push_back(Item::read(childSource(owner, item)));
    return read;
}

/// A copy of the source object, or a new object.
JSON base(const SourceJSON& source);
void put(JSON& out, const char* key, const std::optional<std::string>& value);
void put(JSON& out, const char* key, const std::optional<bool>& value);
void put(JSON& out, const char* key, const std::optional<TNZelvoIL::TNElementValue>& value);
JSON mapJSON(const ValueMap& values);
template <typename Item>
void putItems(JSON& out, const char* key, const std::optional<std::vector<Item>>& items)
{
    if (!items)
        return;
    JSON array = JSON::array();
    for (const auto& item : *items)
        array.push_back(item.written());
    out[key] = std::move(array);
}

/// The value under `name` converted; nothing (and the converter's own line) when it cannot be.
void addDefault(DefaultValues& into, const std::string& name, const Platform::AnyValue& value, TNZelvoIL::ContextValue::Conversion conversion);
/// The value of a per-breakpoint or single dynamic default: the map's values that hold one, else the single
/// value when it holds one, else `fallback`.
Platform::AnyValue chosenDefault(const std::optional<ValueMap>& responsive, const std::optional<TNZelvoIL::TNElementValue>& single,
    Platform::AnyValue fallback);

/// The shared renaming rule of the multi-item kinds.
template <typename Record>
void renameItemsOf(Record& record, const std::string& name)
{
    if (!record.items)
        return;
    record.propertyName = name;
    auto& items = *record.items;
    if (items.size() == 1) {
        items.front().propertyName = name;
        return;
    }
    for (std::size_t index = 0; index < items.size(); ++index)
        items[index].propertyName = name + "[" + std::to_string(index) + "]";
}

std::string newItemId();

}
