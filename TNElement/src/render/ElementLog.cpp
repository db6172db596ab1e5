/*
 * Hashes log entries, maps each kind to its name, icon and colour, and keeps the shared list of
 * log groups. Item and group hashes go through the same mixing step, so equal contents give equal
 * hashes. The lookup from name to kind compares against the kind-to-name switch, which keeps the
 * two directions in step. Changes to the list are made under writeLock_ and set as a whole.
 */
#include "TNElement/ElementLog.h"

#include <functional>

namespace TNElement {

namespace {

void combine(std::size_t& seed, std::size_t value)
{
    // The running seed takes part in the sum, so the result depends on the order of the values. A
    // zero hash counts too: seed 0 with value 0 gives the added constant.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void combineItem(std::size_t& seed, const ElementLog::LogItem& item)
{
    combine(seed, std::hash<double>()(item.timestamp.timeIntervalSinceReferenceDate));
    combine(seed, std::hash<std::string_view>()(ElementLog::rawValue(item.kind)));
    combine(seed, std::hash<std::string>()(item.value));
}

}

std::size_t ElementLog::LogItem::hashValue() const
{
    std::size_t seed = 0;
    combineItem(seed, *this);
    return seed;
}

void ElementLog::LogGroup::append(Kind kind, std::string value)
{
    items.push_back(LogItem(std::move(value), kind));
}

void ElementLog::LogGroup::append(const std::optional<LogItem>& item)
{
    if (item)
        items.push_back(*item);
}

void ElementLog::LogGroup::append(const std::optional<std::vector<LogItem>>& lines)
{
    if (lines)
        items.insert(items.end(), lines->begin(), lines->end());
}

std::size_t ElementLog::LogGroup::hashValue() const
{
    std::size_t seed = 0;
    combine(seed, items.size());
    for (const auto& item : items)
        combineItem(seed, item);
    combine(seed, std::hash<double>()(timestamp.timeIntervalSinceReferenceDate));
    return seed;
}

std::string_view ElementLog::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::templateError: return "templateError";
    case Kind::exception: return "exception";
    case Kind::error: return "error";
    case Kind::warn: return "warn";
    case Kind::info: return "info";
    case Kind::log: return "log";
    }
    return "info";
}

std::optional<ElementLog::Kind> ElementLog::kind(std::string_view rawValue)
{
    // A kind left out of this list would have a name but could not be found by it.
    for (Kind kind : { Kind::templateError, Kind::exception, Kind::error, Kind::warn, Kind::info, Kind::log })
        if (ElementLog::rawValue(kind) == rawValue)
            return kind;
    return std::nullopt;
}

std::string_view ElementLog::imageName(Kind kind)
{
    switch (kind) {
    case Kind::templateError:
    case Kind::exception:
    case Kind::error: return "exclamationmark.octagon.fill";
    case Kind::warn: return "exclamationmark.triangle.fill";
    case Kind::info:
    case Kind::log: return "info.circle.fill";
    }
    return "info.circle.fill";
}

ElementLog::LogItem::Color ElementLog::imageColor(Kind kind)
{
    switch (kind) {
    case Kind::templateError:
    case Kind::exception:
    case Kind::error: return LogItem::Color::red;
    case Kind::warn: return LogItem::Color::yellow;
    case Kind::info: return LogItem::Color::blue;
    case Kind::log: return LogItem::Color::gray;
    }
    return LogItem::Color::gray;
}

void ElementLog::append(LogGroup group)
{
    std::lock_guard lock(writeLock_);
    // This is a copy. The lock spans copy, push and set, since two appends that start from the
    // same copy would lose one group.
    auto list = groups_.value();
    list.push_back(std::move(group));
    groups_.set(std::move(list));
}

void ElementLog::clear()
{
    std::lock_guard lock(writeLock_);
    groups_.set({});
}

}
