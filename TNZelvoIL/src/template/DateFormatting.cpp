/*
 * Applies a template's format operator to a value. The two escaping kinds turn a text into escaped
 * HTML; the others read the value as a date and write it with a formatter borrowed from the
 * thread's cache, which is used at once and not kept.
 */
#include "TNZelvoIL/DateFormatting.h"

#include "TNZelvoIL/FormatOperator.h"
#include "TNZelvoIL/TNSegmentValue.h"
#include "template/DateFormatterCache.h"

#include <TNSlate/SlateHTML.h>

namespace TNZelvoIL {

namespace {

using Style = Platform::DateFormatter::Style;

// Date kinds pass Style::none for the time and time kinds pass it for the date, so only one half
// is written. The escaping kinds have no formatter and give null.
const Platform::DateFormatter* formatterFor(const FormatOperator& format)
{
    using Kind = FormatOperator::Kind;
    switch (format.kind) {
    case Kind::custom: return currentDateFormatter(format.pattern);
    case Kind::shortDate: return currentDateFormatter(Style::short_, Style::none);
    case Kind::mediumDate: return currentDateFormatter(Style::medium, Style::none);
    case Kind::longDate: return currentDateFormatter(Style::long_, Style::none);
    case Kind::fullDate: return currentDateFormatter(Style::full, Style::none);
    case Kind::shortTime: return currentDateFormatter(Style::none, Style::short_);
    case Kind::mediumTime: return currentDateFormatter(Style::none, Style::medium);
    case Kind::longTime: return currentDateFormatter(Style::none, Style::long_);
    case Kind::fullTime: return currentDateFormatter(Style::none, Style::full);
    case Kind::encodeHTML:
    case Kind::encodeHTMLAttribute: break;
    }
    return nullptr;
}

}

TNSegmentValue formatDateValue(const TNSegmentValue& value, const FormatOperator& format)
{
    if (format.kind == FormatOperator::Kind::encodeHTML || format.kind == FormatOperator::Kind::encodeHTMLAttribute) {
        // Only texts can hold the five characters; every other kind keeps its kind.
        if (auto* text = value.as<std::string>())
            return TNSlate::SlateHTML::escapeHTML(*text);
        return value;
    }
    // The date is read before the formatter is looked up: reading a text's date uses the thread's cache too.
    Platform::Date date = value.dateValue();
    auto* formatter = formatterFor(format);
    // A custom pattern that ICU rejects has no formatter, and the result is then the empty text.
    return formatter ? formatter->string(date) : std::string();
}

}
