/*
 * Measures and cuts names by the characters a reader sees, not by bytes, so a letter with a
 * combining accent counts once. Both jobs rest on one walk over the cluster boundaries, which a
 * visitor can stop early.
 */
#include "QZDroplex/PlayerName.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace QZDroplex::PlayerName {

namespace {

// Calls `visit(endInUnits)` at the end of every cluster until it returns false; gives the clusters visited.
template<typename Visit>
std::size_t clusters(const icu::UnicodeString& text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) // no break data: code points stand in for clusters
        iterator.reset();
    std::size_t count = 0;
    if (iterator) {
        iterator->setText(text);
        iterator->first();
        // The boundary at 0 is not visited, as next() goes straight to the end of the first
        // cluster; an empty text gives 0.
        for (auto end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
            ++count;
            if (!visit(end))
                break;
        }
        return count;
    }
    for (int32_t offset = 0; offset < text.length();) {
        // Steps over a surrogate pair as one, so a cut never splits it.
        offset = text.moveIndex32(offset, 1);
        ++count;
        if (!visit(offset))
            break;
    }
    return count;
}

}

std::size_t length(std::string_view name)
{
    return clusters(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size()))), [](int32_t) { return true; });
}

std::string limited(std::string_view name)
{
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
    int32_t cut = text.length();
    std::size_t seen = 0;
    bool longer = false;
    clusters(text, [&](int32_t end) {
        // Only a cluster beyond the limit marks the name as too long. With a limit of 3, "abc"
        // passes unchanged, while "abcd" stops at d with the cut after c.
        if (seen == maximumLength) {
            longer = true;
            return false;
        }
        ++seen;
        cut = end;
        return true;
    });
    if (!longer)
        return std::string(name);
    std::string result;
    text.tempSubString(0, cut).toUTF8String(result);
    return result;
}

bool canSubmit(std::string_view name)
{
    return length(name) >= minimumLength;
}

}
