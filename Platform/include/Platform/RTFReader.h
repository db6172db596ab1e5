#pragma once

#include "Platform/AttributedText.h"
#include "Platform/Data.h"

#include <optional>

namespace Platform {

/// A small reader of Rich Text Format into attributed text. It reads the text (code-page bytes by the character
/// set of their font, \fcharset, else by the document's \ansicpg, \mac, \pc or \pca; \u escapes with their \uc
/// fallbacks), paragraphs (\par, \sect as line feeds; \line as U+2028; \tab, \cell as tabs; \row as a line
/// feed; the named punctuation symbols), bold, italic and underline (\uldb as double, other styles as single)
/// with \plain resets, fonts by name and size from the font table and \fs, and HYPERLINK fields as links on
/// their result text (a \l switch makes the link "#anchor").
///
/// Not covered: colours, highlighting, paragraph formatting and styles, style sheets (a style's formatting is
/// not applied), the symbol character set (its bytes read in the document's code page), list numbering beyond
/// the \listtext it carries, pictures, objects and other attachments, headers, footers, footnotes and
/// annotations (all skipped), table structure, right-to-left and East Asian controls (\rtlch, \upr, ...), and
/// fields other than HYPERLINK (their result text is kept without a link).
class RTFReader {
public:
    RTFReader() = delete;

    /// Absent when the bytes do not begin with "{\rtf" (leading white space allowed) or nest groups deeper
    /// than 512. Text after the document's closing brace is ignored; an unclosed document ends where the bytes
    /// end.
    static std::optional<AttributedText> readRTF(const Data& bytes);

    /// The flat form of a rich text package holds the document's RTF file verbatim: the text of the first
    /// RTF document found in the bytes. Attachments are not read. Absent when there is none.
    static std::optional<AttributedText> readRTFD(const Data& bytes);
};

}
