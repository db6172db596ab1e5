#pragma once

#include "TNZelvoIL/Forward.h"

namespace TNZelvoIL {

/// The value of a format segment rendered through its operator, in the current locale and time zone.
///
/// The eight styles and custom patterns format the value's date view (so a text that is no
/// "yyyy-MM-dd HH:mm:ss" date, and every other kind, formats the current date and time); a pattern that
/// the formatter rejects gives the empty text. encodeHTML and encodeHTMLAttribute write the five
/// characters & < > " ' of a text as character references, so that property text can stand in element
/// content and in quoted attribute values; values of other kinds hold none of them and are returned as
/// they are. Never fails.
TNSegmentValue formatDateValue(const TNSegmentValue& value, const FormatOperator& format);

}
