/*
 * Decodes library items and partials from a keyed archive and orders partials by title. The base
 * class reads its members first, then the partial adds its version numbers and node tree. Scalar
 * members that are missing, of the wrong type or undecodable fall back to defaults, while errors
 * in the node tree reach the caller.
 */
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "TNProjectConverter/archives/CoderHelpers.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include "Platform/CanonicalText.h"

namespace TNProjectConverter {

namespace {

// A decoding error counts as absent here, so a damaged member costs its own value and not the
// whole item.
template <typename T>
std::optional<T> read(Platform::KeyedDecoder& coder, std::string_view key)
{
    if (!coder.contains(key))
        return std::nullopt;
    try {
        std::optional<Platform::AnyValue> value = coder.decodeObject(key);
        return value ? ArchivedCast<T>::cast(*value) : std::nullopt;
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

}

void ZelvoYHLibraryItem::decode(Platform::KeyedDecoder& coder)
{
    uid = TNZelvoExtensions::jsFriendly(read<std::string>(coder, "uid").value_or(""));
    title = read<std::string>(coder, "title").value_or("");
    subtitle = read<std::string>(coder, "subtitle").value_or("");
    author = read<std::string>(coder, "author").value_or("");
    tags = read<std::vector<std::string>>(coder, "tags").value_or(std::vector<std::string> {});
}

void ZelvoYHPartial::decode(Platform::KeyedDecoder& coder)
{
    ZelvoYHLibraryItem::decode(coder);
    // Takes only a value held as std::int64_t, without the ArchivedCast that `read` applies.
    auto integer = [&](std::string_view key, std::int64_t fallback) {
        if (!coder.contains(key))
            return fallback;
        try {
            auto value = coder.decodeObject(key);
            const auto* number = value ? value->as<std::int64_t>() : nullptr;
            return number ? *number : fallback;
        } catch (const Platform::DecodingError&) {
            return fallback;
        }
    };
    version0 = integer("version0", 1);
    version1 = integer("version1", 1);
    version2 = integer("version2", 0);
    build = integer("build", 0);
    // The node tree: the unarchiver's refusals (a cycle, nesting too deep) pass on.
    if (coder.contains("topNode")) {
        if (auto value = coder.decodeObject("topNode"))
            topNode = Platform::instanceOf<ZelvoYHPartialTopNode>(*value);
    }
}

// Only titles count: partials with equal titles are equivalent, and a std::set would keep one of
// them.
bool operator<(const ZelvoYHPartial& a, const ZelvoYHPartial& b)
{
    return Platform::canonicalCompare(a.title, b.title) == std::strong_ordering::less;
}

}
