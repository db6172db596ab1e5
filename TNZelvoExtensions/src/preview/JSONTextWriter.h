#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TNZelvoExtensions::detail {

/// Writes compact JSON text straight into one growing string, without building a tree first: the
/// batch's texts (HTML, CSS, style sheets) are copied once. Strings are written as valid UTF-8 whatever
/// they hold: each ill-formed sequence becomes U+FFFD.
class JSONTextWriter {
public:
    explicit JSONTextWriter(std::string& out) : out_(out) { }

    void beginObject() { out_ += '{'; first_ = true; }
    void endObject() { out_ += '}'; first_ = false; }
    void beginArray() { out_ += '['; first_ = true; }
    void endArray() { out_ += ']'; first_ = false; }
    /// Before each array element.
    void separator()
    {
        if (!first_)
            out_ += ',';
        first_ = false;
    }
    /// A member name and its colon; the value follows.
    void key(std::string_view name)
    {
        separator();
        string(name);
        out_ += ':';
    }
    void string(std::string_view text);
    void boolean(bool value) { out_ += value ? "true" : "false"; first_ = false; }
    void null() { out_ += "null"; first_ = false; }
    void integer(std::int64_t value);
    /// A finite number in its shortest round-trip form; the caller keeps non-finite ones out.
    void number(double value);

private:
    std::string& out_;
    bool first_ = true;
};

}
