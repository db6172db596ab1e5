#pragma once

#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>
#include <Platform/Image.h>
#include <Platform/URL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

namespace Dev {

/// The record of a dev theme's "info.json". Every key is optional (null counts as absent) and written only
/// when present, in field order.
struct DevThemeInfo {
    std::optional<std::string> title;
    std::optional<std::string> subTitle;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::vector<std::string>> googleFontNames;
    std::optional<bool> deprecated;
    std::optional<std::string> helpURL;
    std::optional<std::string> infoURL;
    std::optional<std::string> tailwindVersion;
    std::optional<bool> deploy;

    bool operator==(const DevThemeInfo&) const = default;
    static DevThemeInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// A dev theme folder as the pack conversion reads it.
struct Theme {
    Platform::URL url;
    /// From "info.json"; absent when it is missing or unreadable.
    std::optional<DevThemeInfo> info;
    /// The bytes of "theme.json"; absent when it is missing.
    std::optional<Platform::Data> themeData;
};

}

/// A site theme as the host sees it, packaged or dev.
class TNThemeProtocol {
public:
    virtual ~TNThemeProtocol() = default;

    virtual std::string uuid() const = 0;
    virtual std::string identifier() const = 0;
    virtual std::string title() const = 0;
    /// The empty text when there is none.
    virtual std::string subTitle() const = 0;
    /// Absent when there is no icon or it is no picture.
    virtual std::optional<Platform::Image> icon() const = 0;
    virtual std::vector<std::string> googleFontNames() const = 0;
    /// The theme document's JSON, never parsed here.
    virtual std::optional<Platform::Data> themeData() const = 0;
    virtual bool isTailwindV4() const = 0;
};

/// A theme of a pack: the descriptive fields travel in the pack information, the document and the icon
/// are the "themeData" and "icon.png" children of the theme's folder, attached by the reader.
///
/// JSON: "identifier", "title", "tags", "googleFontNames", "deprecated" required; "subTitle", "helpURL",
/// "infoURL", "tailwindVersion" read when present and written only then.
class PackTheme final : public TNThemeProtocol {
public:
    std::string identifierValue;
    std::string titleValue;
    std::optional<std::string> subTitleValue;
    std::vector<std::string> tags;
    std::vector<std::string> googleFontNamesValue;
    bool deprecated = false;
    std::optional<std::string> helpURL;
    std::optional<std::string> infoURL;
    /// "v3" or "v4".
    std::optional<std::string> tailwindVersion;
    std::shared_ptr<Platform::FileWrapper> iconWrapper;
    std::optional<Platform::Data> themeDataValue;

    /// A theme converted from a dev theme folder; the icon is read at once from its "icon.png". Throws
    /// TNDevError missingThemeInfo, missingThemeData, missingThemeTitle (checked in that order), then
    /// std::filesystem::filesystem_error when "icon.png" cannot be read.
    static std::shared_ptr<PackTheme> make(std::string identifier, const Dev::Theme& devTheme);

    static std::shared_ptr<PackTheme> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    std::string uuid() const override { return identifierValue; }
    std::string identifier() const override { return identifierValue; }
    std::string title() const override { return titleValue; }
    std::string subTitle() const override { return subTitleValue.value_or(std::string()); }
    std::optional<Platform::Image> icon() const override;
    std::vector<std::string> googleFontNames() const override { return googleFontNamesValue; }
    std::optional<Platform::Data> themeData() const override { return themeDataValue; }
    bool isTailwindV4() const override { return tailwindVersion == "v4"; }
};

}
