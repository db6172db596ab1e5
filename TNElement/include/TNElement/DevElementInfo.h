#pragma once

#include <Platform/Forward.h>

#include <optional>
#include <string>
#include <vector>

// The records of a dev (source) element's "info.json", as the dev element reads them and the packaged
// element is made from.
namespace TNElement::Dev {

/// A library a dev element asks for. JSON {"name"}, written only when present.
struct Library {
    std::optional<std::string> name;

    bool operator==(const Library&) const = default;
    static Library decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// The information of a dev element. Only "identifier" is required; the other keys are read when present
/// (null counts as absent) and written only then, in the order of the fields; unknown keys are ignored.
struct DevElementInfo {
    std::string identifier;
    std::optional<std::string> author;
    std::optional<std::string> title;
    std::optional<std::string> subTitle;
    std::optional<std::string> group;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::vector<std::string>> childOf;
    std::optional<bool> deprecated;
    std::optional<bool> deploy;
    std::optional<std::string> bannerFilename;
    std::optional<std::string> bannerDarkFilename;
    std::optional<std::string> helpURL;
    std::optional<std::string> infoURL;
    std::optional<bool> requiresPhp;
    std::optional<bool> hidden;
    /// "visible", "hiddenInEditor", "excludedFromPublish" or "hiddenAndExcludedFromPublish".
    std::optional<std::string> defaultDisplayMode;
    std::optional<std::string> javascriptLib;
    std::optional<bool> javascriptClosure;
    std::optional<bool> requiresPhpBuffer;
    std::optional<bool> requiresPhpSession;
    std::optional<bool> tailwind;
    std::optional<bool> sass;
    std::optional<std::vector<Library>> libraries;

    bool operator==(const DevElementInfo&) const = default;
    /// Throws Platform::DecodingError without "identifier" or for a value of the wrong type.
    static DevElementInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
