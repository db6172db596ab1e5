#pragma once

#include <Platform/Date.h>
#include <Platform/Published.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement {

/// The console of an element under development: one group of lines per render, kept until cleared. Callable
/// from any thread; every change of the list is published, with the new list, at the moment it happens.
class ElementLog {
public:
    struct LogItem {
        enum class Kind { templateError, exception, error, warn, info, log };
        /// The interface colour a console shows a kind in.
        enum class Color { red, yellow, blue, gray };

        Platform::Date timestamp = Platform::Date::now();
        Kind kind = Kind::info;
        std::string value;

        LogItem() = default;
        explicit LogItem(std::string value, Kind kind = Kind::info, Platform::Date timestamp = Platform::Date::now())
            : timestamp(timestamp)
            , kind(kind)
            , value(std::move(value))
        {
        }

        friend bool operator==(const LogItem&, const LogItem&) = default;
        /// Timestamp, kind raw value, value.
        std::size_t hashValue() const;
    };
    using Kind = LogItem::Kind;

    struct LogGroup {
        std::vector<LogItem> items;
        Platform::Date timestamp = Platform::Date::now();

        /// A new line stamped now.
        void append(Kind kind, std::string value);
        /// Nothing for an absent line.
        void append(const std::optional<LogItem>& item);
        /// The lines with their own timestamps; nothing for an absent list.
        void append(const std::optional<std::vector<LogItem>>& items);

        friend bool operator==(const LogGroup&, const LogGroup&) = default;
        /// Item count, each item's parts, then the timestamp.
        std::size_t hashValue() const;
    };

    static std::string_view rawValue(Kind kind);
    /// Exactly the six raw values, compared case-sensitively.
    static std::optional<Kind> kind(std::string_view rawValue);
    /// The system symbol name of a kind.
    static std::string_view imageName(Kind kind);
    static LogItem::Color imageColor(Kind kind);

    ElementLog() = default;
    ElementLog(const ElementLog&) = delete;
    ElementLog& operator=(const ElementLog&) = delete;

    std::vector<LogGroup> groups() const { return groups_.value(); }
    /// The current list on subscription, then the new list at every append and clear.
    Platform::AnyPublisher<std::vector<LogGroup>> groupsPublisher() const { return groups_.publisher(); }

    void append(LogGroup group);
    /// Empties the list; publishes the empty list even when it was empty.
    void clear();

private:
    // Orders the writers so subscribers see the lists in the order they were made. Recursive so that a
    // subscriber that logs does not deadlock.
    std::recursive_mutex writeLock_;
    Platform::Published<std::vector<LogGroup>> groups_ { std::vector<LogGroup> {} };
};

}

template <>
struct std::hash<TNElement::ElementLog::LogItem> {
    std::size_t operator()(const TNElement::ElementLog::LogItem& item) const { return item.hashValue(); }
};
template <>
struct std::hash<TNElement::ElementLog::LogGroup> {
    std::size_t operator()(const TNElement::ElementLog::LogGroup& group) const { return group.hashValue(); }
};
