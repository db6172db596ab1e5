#pragma once

// The records of the older application's project files. Every "Contents.plist" of a legacy package is one
// envelope, a `Sandwich`: who wrote it, what kind of record it is, the names of its files and sub-folders, and
// the typed record of its kind. The typed records are nested in `Sandwich` and declared in their own headers
// (records/DocumentRecords.h, PageDataRecords.h, SiteAttributes.h, PageAttributes.h, PhotoAlbum.h); the
// envelope holds each as a shared immutable value, so copies of a decoded envelope share its records.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::plist {
class Decoder;
class KeyedContainer;
}

namespace TNProjectConverter {

struct OffsiteDict;

struct Sandwich {
    struct DocumentDict;
    struct PagesDict;
    struct PageDict;
    struct PageAttributesDict;
    struct HTMLDict;
    struct PluginMetaData;
    struct SiteAttributesDict;
    struct StacksDict;
    struct PhotoAlbumDict;
    struct PhotoData;
    struct CustomAlbum;
    struct PhotoAlbumImage;

    /// The record kinds, by their exact, case-sensitive "Type" texts.
    enum class Kind {
        decodeFailed,
        other,
        document,
        pages,
        page,
        pageAttributes,
        resources,
        resource,
        html,
        photoAlbum,
        offsite,
        stacks,
        stacksDocument,
    };
    static constexpr std::array<std::string_view, 13> kindTexts {
        "Decode Failed", "Other Kind", "Tavrin Document", "Pages", "Page", "Page Attributes", "Resources", "Resource",
        "Tavrin HTML Code Data", "Tavrin Photo Album Data", "Tavrin Offsite Page Data", "com.yourhead.stacks",
        "com.yourhead.stacksDocument",
    };
    static constexpr std::string_view rawValue(Kind kind) { return kindTexts[static_cast<std::size_t>(kind)]; }
    /// The kind whose text this is exactly, or none.
    static std::optional<Kind> kindNamed(std::string_view rawValue);

    /// What every filling carries, whatever the kind.
    struct FillingMeta {
        std::vector<std::string> files;
        std::vector<std::string> subsandwichNames;

        static FillingMeta decode(const Platform::plist::Decoder&);
    };

    /// A filling read for its typed record ("Dictionary", required).
    template <typename Record>
    struct Filling {
        Record dictionary;

        static Filling decode(const Platform::plist::Decoder&);
    };

    std::optional<std::string> creator;
    Kind kind = Kind::decodeFailed;
    /// The "Type" text when it names no kind.
    std::optional<std::string> otherKind;
    std::vector<std::string> files;
    std::vector<std::string> subsandwichNames;
    std::shared_ptr<const DocumentDict> documentDict;
    std::shared_ptr<const PagesDict> pagesDict;
    /// Kinds page and stacks.
    std::shared_ptr<const PageDict> pageDict;
    std::shared_ptr<const PageAttributesDict> pageAttributesDict;
    std::shared_ptr<const HTMLDict> htmlDict;
    std::shared_ptr<const OffsiteDict> offsiteDict;
    /// Kinds stacks and stacksDocument.
    std::shared_ptr<const StacksDict> stacksDict;
    std::shared_ptr<const PhotoAlbumDict> photoAlbumDict;

    /// A complete envelope or the decoder's error. "Type" never fails it: an unknown text is `other`, a missing
    /// or non-text one `decodeFailed`. Every filling must carry "Files" and "Subsandwiches", and for a kind
    /// with a typed record a "Dictionary" that decodes; the first filling's values are kept. A list without
    /// fillings is dataCorrupted at "SandwichFillings".
    static Sandwich decode(const Platform::plist::Decoder&);
};

}
