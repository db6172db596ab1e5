/*
 * Turns a property list tree into bytes, in the binary form or as XML. The binary path makes two
 * passes: the first flattens the tree into a table in which each object's position is its number,
 * and the second writes the objects in that order and notes where each one starts. The offset
 * table and a 32-byte trailer follow, so nothing has to be patched afterwards. The XML path needs
 * no table and recurses straight into one growing string. Both borrow the caller's tree, which
 * must stay unchanged until the call returns.
 */
#include "Platform/PropertyList.h"

#include "Platform/AttributedText.h"
#include "Platform/Base64.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <ctime>
#include <algorithm>
#include <deque>
#include <unordered_map>

namespace Platform {

namespace {

class BinaryWriter {
public:
    Data write(const PropertyList& root)
    {
        // Objects are numbered first (depth-first, strings shared), then written in number order.
        std::size_t top = number(root);
        // Must be settled before the first container is written, since references are written at
        // this width. It goes by the object count, not the highest index, so 256 objects already
        // take two bytes.
        refSize_ = byteWidth(objects_.size());
        out_.assign({ 'b', 'p', 'l', 'i', 's', 't', '0', '0' });
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Entry& entry : objects_) {
            offsets.push_back(out_.size());
            writeObject(entry);
        }
        // The table starts after the last object, so its own offset is larger than those of all
        // objects, and a width that holds it holds them too.
        std::uint64_t tableOffset = out_.size();
        unsigned offsetSize = byteWidth(tableOffset);
        for (std::uint64_t offset : offsets)
            appendBigEndian(offset, offsetSize);
        // Six zero bytes, two widths and three eight-byte numbers make up the 32-byte trailer that
        // a reader finds by counting back from the end.
        out_.insert(out_.end(), 6, 0);
        out_.push_back(static_cast<std::uint8_t>(offsetSize));
        out_.push_back(static_cast<std::uint8_t>(refSize_));
        appendBigEndian(objects_.size(), 8);
        appendBigEndian(top, 8);
        appendBigEndian(tableOffset, 8);
        return std::move(out_);
    }

private:
    struct Entry {
        // Not owned: points into the caller's tree, or into keys_ for a dictionary key.
        const PropertyList* value;
        // Object numbers of an array's elements, or a dictionary's keys followed by its values in
        // the same order; empty for other kinds.
        std::vector<std::size_t> references;
    };

    static unsigned byteWidth(std::uint64_t largest)
    {
        // Widths are powers of two because an integer's marker stores the exponent, not the byte
        // count: 0x10000 takes four bytes, not three.
        if (largest <= 0xFF)
            return 1;
        if (largest <= 0xFFFF)
            return 2;
        if (largest <= 0xFFFFFFFF)
            return 4;
        return 8;
    }

    std::size_t number(const PropertyList& value)
    {
        if (const auto* text = value.get<std::string>()) {
            // The number offered here is the one the push below will take. Strings alone are
            // shared; equal numbers or arrays each become objects of their own.
            auto [found, added] = strings_.try_emplace(*text, objects_.size());
            if (!added)
                return found->second;
        }
        // Taken before the recursion, so a container is numbered ahead of the children it adds,
        // and the root gets 0.
        std::size_t index = objects_.size();
        objects_.push_back({ &value, {} });
        if (const auto* array = value.get<PropertyList::Array>()) {
            // Collected in a local because the recursion appends to objects_ and may move its
            // entries; a reference to this entry held across those calls could dangle.
            std::vector<std::size_t> references;
            references.reserve(array->size());
            for (const PropertyList& element : *array)
                references.push_back(number(element));
            objects_[index].references = std::move(references);
        } else if (const auto* dictionary = value.get<PropertyList::Dictionary>()) {
            std::vector<std::size_t> references;
            references.reserve(dictionary->size() * 2);
            // Keys go first, then values. Both loops walk the same unchanged dictionary, so the
            // key at i belongs to the value at count + i. With "a" to 7 and "b" to "a", met in
            // that order under root 0, the references are 1, 2, 3, 1.
            for (const auto& [key, element] : *dictionary) {
                references.push_back(numberKey(key));
            }
            for (const auto& [key, element] : *dictionary)
                references.push_back(number(element));
            objects_[index].references = std::move(references);
        }
        return index;
    }

    std::size_t numberKey(const std::string& key)
    {
        // The same table serves string values, so a value equal to a key's text shares its object.
        auto [found, added] = strings_.try_emplace(key, objects_.size());
        if (added) {
            keys_.push_back(PropertyList(key));
            objects_.push_back({ &keys_.back(), {} });
        }
        return found->second;
    }

    void appendBigEndian(std::uint64_t value, unsigned width)
    {
        // Takes the most significant byte first; bits above the width are dropped, so callers must
        // pass one that fits.
        for (unsigned i = width; i-- > 0;)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    void marker(std::uint8_t kind, std::size_t count)
    {
        // The low four bits hold counts up to 14. The value 15 says that an integer object with
        // the real count follows: 20 ASCII characters begin 5F 10 14.
        if (count < 15) {
            out_.push_back(static_cast<std::uint8_t>(kind << 4 | count));
            return;
        }
        out_.push_back(static_cast<std::uint8_t>(kind << 4 | 0x0F));
        writeInteger(count);
    }

    void writeInteger(std::uint64_t value)
    {
        unsigned width = byteWidth(value);
        // The marker's low bits give the length as a power of two, so 300 is written as 11 01 2C.
        unsigned exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
        out_.push_back(static_cast<std::uint8_t>(0x10 | exponent));
        appendBigEndian(value, width);
    }

    void writeObject(const Entry& entry)
    {
        const PropertyList::Value& value = entry.value->value();
        if (const auto* flag = std::get_if<bool>(&value)) {
            out_.push_back(*flag ? 0x09 : 0x08);
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            // Shorter integers are read as unsigned, so a negative number needs all eight bytes:
            // -1 is 13 and then eight FF bytes.
            if (*number < 0) {
                out_.push_back(0x13);
                appendBigEndian(static_cast<std::uint64_t>(*number), 8);
            } else {
                writeInteger(static_cast<std::uint64_t>(*number));
            }
        } else if (const auto* large = std::get_if<std::uint64_t>(&value)) {
            // Eight bytes with the top bit set would read back as negative. Such a number takes
            // sixteen bytes with a zero upper half, and PropertyListView::bigInteger reads the
            // lower one.
            if (*large > static_cast<std::uint64_t>(INT64_MAX)) {
                out_.push_back(0x14);
                appendBigEndian(0, 8);
                appendBigEndian(*large, 8);
            } else {
                writeInteger(*large);
            }
        } else if (const auto* real = std::get_if<double>(&value)) {
            out_.push_back(0x23);
            appendBigEndian(std::bit_cast<std::uint64_t>(*real), 8);
        } else if (const auto* date = std::get_if<Date>(&value)) {
            // Keeps the double's bits, so fractions of a second survive here, unlike in dateText.
            out_.push_back(0x33);
            appendBigEndian(std::bit_cast<std::uint64_t>(date->timeIntervalSinceReferenceDate), 8);
        } else if (const auto* data = std::get_if<Data>(&value)) {
            marker(0x4, data->size());
            out_.insert(out_.end(), data->begin(), data->end());
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            bool ascii = std::all_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii) {
                marker(0x5, text->size());
                out_.insert(out_.end(), text->begin(), text->end());
            } else {
                // The count is in UTF-16 units, not bytes or characters: "é" becomes 61 00 E9, and
                // a character outside the basic plane counts as two.
                std::u16string units = utf16FromUTF8(*text);
                marker(0x6, units.size());
                for (char16_t unit : units)
                    appendBigEndian(unit, 2);
            }
        } else if (const auto* uid = std::get_if<PropertyList::UID>(&value)) {
            // The low four bits hold the width less one, so the UID 300 is 81 01 2C.
            unsigned width = byteWidth(uid->value);
            out_.push_back(static_cast<std::uint8_t>(0x80 | (width - 1)));
            appendBigEndian(uid->value, width);
        } else if (std::holds_alternative<PropertyList::Array>(value)) {
            marker(0xA, entry.references.size());
            for (std::size_t reference : entry.references)
                appendBigEndian(reference, refSize_);
        } else {
            // Each entry has two references, hence the half; the marker counts entries.
            marker(0xD, entry.references.size() / 2);
            for (std::size_t reference : entry.references)
                appendBigEndian(reference, refSize_);
        }
    }

    std::vector<Entry> objects_;
    // Text to object number, for string values and dictionary keys alike.
    std::unordered_map<std::string, std::size_t> strings_;
    // Dictionary keys are strings of the map, not values: each gets a value of its own to point at, kept in a
    // deque so that its address stays put.
    std::deque<PropertyList> keys_;
    Data out_;
    unsigned refSize_ = 1;
};

// Quotes can stay as they are because the result is placed in element text, not in attributes.
void escape(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

std::string dateText(const Date& date)
{
    // Rounds down rather than towards zero, so half a second before 1970 gives
    // 1969-12-31T23:59:59Z and not the following second.
    double seconds = std::floor(date.timeIntervalSince1970());
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

// Each branch ends its output with a newline. The indent for the first line is written up front,
// so branches add it just to the lines after that.
void writeXMLValue(std::string& out, const PropertyList& value, std::size_t depth)
{
    std::string indent(depth, '\t');
    out += indent;
    const PropertyList::Value& v = value.value();
    if (const auto* flag = std::get_if<bool>(&v)) {
        out += *flag ? "<true/>\n" : "<false/>\n";
    } else if (const auto* number = std::get_if<std::int64_t>(&v)) {
        out += "<integer>" + std::to_string(*number) + "</integer>\n";
    } else if (const auto* large = std::get_if<std::uint64_t>(&v)) {
        out += "<integer>" + std::to_string(*large) + "</integer>\n";
    } else if (const auto* real = std::get_if<double>(&v)) {
        if (!std::isfinite(*real))
            throw PropertyListError("a real that is not finite has no XML form");
        char buffer[40];
        // Gives the shortest digits that read back as the same double, whatever the locale. No
        // terminator is written, so the end comes from the result.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, *real);
        out += "<real>" + std::string(buffer, result.ptr) + "</real>\n";
    } else if (const auto* date = std::get_if<Date>(&v)) {
        out += "<date>" + dateText(*date) + "</date>\n";
    } else if (const auto* data = std::get_if<Data>(&v)) {
        out += "<data>\n";
        std::string encoded = base64Encoded(*data);
        // Lines hold 68 characters: 100 bytes encode to 136 and fill two lines. Empty data writes
        // no line between the tags.
        for (std::size_t i = 0; i < encoded.size(); i += 68)
            out += indent + encoded.substr(i, 68) + "\n";
        out += indent + "</data>\n";
    } else if (const auto* text = std::get_if<std::string>(&v)) {
        out += "<string>";
        escape(out, *text);
        out += "</string>\n";
    } else if (const auto* uid = std::get_if<PropertyList::UID>(&v)) {
        // XML has no element for a UID, so it is written as a one-entry dictionary, which the XML
        // reader folds back into a UID.
        out += "<dict>\n" + indent + "\t<key>CF$UID</key>\n" + indent + "\t<integer>" + std::to_string(uid->value) + "</integer>\n" + indent + "</dict>\n";
    } else if (const auto* array = std::get_if<PropertyList::Array>(&v)) {
        if (array->empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const PropertyList& element : *array)
            writeXMLValue(out, element, depth + 1);
        out += indent + "</array>\n";
    } else if (const auto* dictionary = std::get_if<PropertyList::Dictionary>(&v)) {
        if (dictionary->empty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (const auto& [key, element] : *dictionary) {
            out += indent + "\t<key>";
            escape(out, key);
            out += "</key>\n";
            writeXMLValue(out, element, depth + 1);
        }
        out += indent + "</dict>\n";
    }
}

}

Data PropertyList::writeBinary(const PropertyList& value)
{
    // A fresh writer for each call: the object and string tables are not cleared after a write,
    // and their numbers hold for one document.
    return BinaryWriter().write(value);
}

Data PropertyList::writeXML(const PropertyList& value)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeXMLValue(out, value, 0);
    out += "</plist>\n";
    return dataFromString(out);
}

}
