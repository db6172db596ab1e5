#pragma once

#include <Platform/Forward.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TNZelvoExtensions {

/// The four places in a page where included markup goes.
enum class TNPagePlacement { headStart, headEnd, bodyStart, bodyEnd };

std::string_view rawValue(TNPagePlacement placement);
/// Exact, case-sensitive; absent for any other text.
std::optional<TNPagePlacement> pagePlacementFromRawValue(std::string_view text);

inline constexpr std::pair<TNPagePlacement, std::string_view> pagePlacementNames[] {
    { TNPagePlacement::headStart, "headStart" },
    { TNPagePlacement::headEnd, "headEnd" },
    { TNPagePlacement::bodyStart, "bodyStart" },
    { TNPagePlacement::bodyEnd, "bodyEnd" },
};

/// The characters generated file names may hold: the alphabet of safeFilename.
inline constexpr std::string_view safeFilenameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_.";

/// Shared files of one kind that published pages include at one place, one by one or concatenated.
///
/// Every script tag that `html` writes is a whole element ("...></script>"), so a host inserts it as it
/// is. A file name (of a file or of the concatenation) that is not one path component is left out of
/// both `html` and `assetWrappers`: nothing from a pack may be written outside its asset folder.
class TNAssetPackage {
public:
    struct JS {
        bool deferLoad = false;
    };
    struct CSS { };
    struct Font { };
    struct AnyFile { };
    using AssetKind = std::variant<JS, CSS, Font, AnyFile>;

    /// A file shared by reference: marking it required in one package marks it in all.
    class File {
    public:
        File(std::string id, std::string filename, std::shared_ptr<Platform::FileWrapper> wrapper, bool required)
            : id(std::move(id))
            , filename(std::move(filename))
            , wrapper(std::move(wrapper))
            , required(required)
        {
        }
        std::string id;
        std::string filename;
        std::shared_ptr<Platform::FileWrapper> wrapper;
        bool required;
    };

    TNAssetPackage(std::vector<std::shared_ptr<File>> files, bool concat, std::optional<std::string> filename, AssetKind kind, TNPagePlacement placement)
        : files(std::move(files))
        , concat(concat)
        , filename(std::move(filename))
        , kind(kind)
        , placement(placement)
    {
    }

    std::vector<std::shared_ptr<File>> files;
    bool concat;
    std::optional<std::string> filename;
    AssetKind kind;
    TNPagePlacement placement;

    /// Marks the files with these identifiers required; never unmarks one.
    void requireAssets(const std::set<std::string, std::less<>>& identifiers);
    /// The script elements that include the package, one per line, with the asset path and names
    /// HTML-escaped; only required files are listed. None for style, font and other files.
    std::optional<std::pair<TNPagePlacement, std::string>> html(std::string_view assetpath) const;
    /// The files publishing writes, by file name: the required ones, or for a concatenated script package
    /// one file holding their texts joined by an empty line (unreadable or non-UTF-8 files skipped).
    std::map<std::string, std::shared_ptr<Platform::FileWrapper>> assetWrappers() const;
};

}

/// In JSON the raw value; any other string is dataCorrupted.
template<>
struct Platform::Coding<TNZelvoExtensions::TNPagePlacement> {
    static TNZelvoExtensions::TNPagePlacement decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TNZelvoExtensions::TNPagePlacement value);
};
