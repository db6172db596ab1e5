#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// A uniform type: an identifier ("public.png") with the types it conforms to, its file-name extensions and
/// MIME types. Known types come from a small built-in table; extensions and MIME types the table lacks are
/// looked up in the system's shared MIME database and become dynamic types ("dyn.mime.<type>") that conform
/// to public.data and to the general type of their MIME family (image/ to public.image, text/ to public.text, ...).
///
/// Known identifiers: public.item, .content, .data, .directory, .folder, .text, .plain-text, .html, .css,
/// .json, .xml, .image, .jpeg, .png, .svg-image, .heic, .tiff, .avif, .font, .truetype-ttf-font,
/// .opentype-font, .audio, .mp3, .mpeg-4-audio, .aiff-audio, .aac-audio, .movie, .mpeg-4, .avi,
/// .zip-archive; com.apple.package, com.apple.icns, com.apple.quicktime-movie, com.apple.m4v-video,
/// com.compuserve.gif, com.microsoft.bmp, com.microsoft.ico, com.microsoft.waveform-audio,
/// com.microsoft.embedded-opentype, com.adobe.pdf, com.netscape.javascript-source,
/// net.daringfireball.markdown, org.webmproject.webp, org.webmproject.webm, org.xiph.flac,
/// org.xiph.ogg-audio, org.w3.woff, org.w3.woff2, org.w3c.woff, org.w3c.woff2,
/// com.dizadivevazezor.tavrinzelvo.pack.
class UTType {
public:
    /// The known type with this identifier, or a dynamic one made by this class; absent otherwise.
    static std::optional<UTType> fromIdentifier(std::string_view identifier);
    /// The type for a file-name extension (without dot; letter case ignored) that conforms to `supertype`.
    static std::optional<UTType> fromFilenameExtension(std::string_view extension, const UTType& supertype = data());
    /// The type for a MIME type (letter case ignored) that conforms to `supertype`.
    static std::optional<UTType> fromMIMEType(std::string_view mimeType, const UTType& supertype = data());

    static UTType item();
    static UTType content();
    static UTType data();
    static UTType directory();
    static UTType folder();
    static UTType package();
    static UTType text();
    static UTType plainText();
    static UTType html();
    static UTType json();
    static UTType image();
    static UTType jpeg();
    static UTType png();
    static UTType svg();
    static UTType pdf();
    static UTType font();
    static UTType audio();
    static UTType movie();
    static UTType zip();

    const std::string& identifier() const { return identifier_; }
    std::optional<std::string> preferredMIMEType() const;
    std::optional<std::string> preferredFilenameExtension() const;
    const std::vector<std::string>& filenameExtensions() const { return extensions_; }
    /// True when this type is `other` or conforms to it through its supertypes.
    bool conforms(const UTType& other) const;
    bool isDynamic() const { return identifier_.starts_with("dyn."); }

    bool operator==(const UTType& other) const { return identifier_ == other.identifier_; }

private:
    friend struct UTTypeRegistry;
    std::string identifier_;
    std::vector<std::string> supertypes_; // direct supertypes
    std::vector<std::string> extensions_; // lower case, preferred first
    std::vector<std::string> mimeTypes_;  // lower case, preferred first
};

}
