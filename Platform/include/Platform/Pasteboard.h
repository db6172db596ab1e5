#pragma once

#include "Platform/Data.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

/// A pasteboard: data items keyed by type identifier. The desktop clipboard binding implements it in the
/// interface libraries; MemoryPasteboard serves everything else.
class Pasteboard {
public:
    /// Type identifiers of the standard kinds of data.
    static constexpr std::string_view html = "public.html";
    static constexpr std::string_view rtf = "public.rtf";
    static constexpr std::string_view rtfd = "com.apple.flat-rtfd";
    static constexpr std::string_view string = "public.utf8-plain-text";

    virtual ~Pasteboard() = default;

    /// The types that have data, in the order they were written.
    virtual std::vector<std::string> types() const = 0;
    /// The data of a type (matched exactly, case included), or absent.
    virtual std::optional<Data> data(std::string_view type) const = 0;
    /// Removes every item.
    virtual void clearContents() = 0;
    /// Writes the data of a type, replacing what the type had. False when the pasteboard refuses it.
    virtual bool setData(Data data, std::string_view type) = 0;

    bool hasType(std::string_view type) const { return data(type).has_value(); }
};

/// A pasteboard in memory; safe to use from several threads.
class MemoryPasteboard final : public Pasteboard {
public:
    std::vector<std::string> types() const override;
    std::optional<Data> data(std::string_view type) const override;
    void clearContents() override;
    bool setData(Data data, std::string_view type) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Data>> items_;
};

}
