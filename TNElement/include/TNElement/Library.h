#pragma once

#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement {

/// The libraries the system carries itself.
enum class BuiltInLibrary { fontAwesome };

/// The library of exactly that text ("fontawesome"); absent for any other.
std::optional<BuiltInLibrary> builtInLibrary(std::string_view rawValue);
std::string_view rawValue(BuiltInLibrary library);
/// The library's own files by name, read anew on every call: the entries directly inside the icon
/// font's folder. Absent when that folder cannot be read.
std::optional<Platform::FileWrapper::Children> wrappers(BuiltInLibrary library);

/// A stylesheet or script that an element ships for the page or the site.
class TNElementCustomLibraryProtocol {
public:
    virtual ~TNElementCustomLibraryProtocol() = default;

    virtual std::string name() const = 0;
    virtual bool isCSS() const = 0;
    virtual bool isSCSS() const = 0;
    virtual bool isJS() const = 0;
    virtual bool isSite() const = 0;
    virtual bool isPage() const = 0;
    virtual std::string filename() const = 0;
    virtual std::shared_ptr<Platform::FileWrapper> wrapper() const = 0;
};

/// A reference to a built-in library.
class TNElementStandardLibraryProtocol {
public:
    virtual ~TNElementStandardLibraryProtocol() = default;

    virtual BuiltInLibrary libraryName() const = 0;
    virtual std::optional<Platform::FileWrapper::Children> wrappers() const = 0;
};

/// A library file of a packaged element, kept in the element's "libraries" folder under the last
/// component of its file name. Set up before it is shared, then only read.
///
/// JSON: "name", "filename", "scope" ("page", "site"), "type" ("scss", "css", "js"), "closure"; all
/// required, always written.
class CustomLibrary final : public TNElementCustomLibraryProtocol {
public:
    enum class FileType { scss, css, js };
    enum class Scope { page, site };

    CustomLibrary(std::string name, std::string filename, Scope scope, FileType type, bool closure);

    static std::shared_ptr<CustomLibrary> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    Scope scope() const { return scope_; }
    FileType type() const { return type_; }
    bool closure() const { return closure_; }
    /// The name of the library's file in the "libraries" folder: the last component of filename()
    /// ("../x.css" gives "x.css").
    std::string storedFilename() const;

    void setWrapper(std::shared_ptr<Platform::FileWrapper> wrapper) { wrapper_ = std::move(wrapper); }
    /// Attaches the child of `librariesFolder` named storedFilename(); none when there is no such child
    /// or that name is no child name ("..", "x/..", "").
    void attach(const Platform::FileWrapper& librariesFolder);

    std::string name() const override { return name_; }
    bool isCSS() const override { return type_ == FileType::css; }
    bool isSCSS() const override { return type_ == FileType::scss; }
    bool isJS() const override { return type_ == FileType::js; }
    bool isSite() const override { return scope_ == Scope::site; }
    bool isPage() const override { return scope_ == Scope::page; }
    std::string filename() const override { return filename_; }
    std::shared_ptr<Platform::FileWrapper> wrapper() const override { return wrapper_; }

private:
    std::string name_;
    std::string filename_;
    Scope scope_;
    FileType type_;
    bool closure_;
    std::shared_ptr<Platform::FileWrapper> wrapper_;
};

/// A packaged element's reference to a built-in library. JSON: {"libraryName": "fontawesome"}.
class StandardLibrary final : public TNElementStandardLibraryProtocol {
public:
    explicit StandardLibrary(BuiltInLibrary libraryName) : libraryName_(libraryName) { }

    static std::shared_ptr<StandardLibrary> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    BuiltInLibrary libraryName() const override { return libraryName_; }
    std::optional<Platform::FileWrapper::Children> wrappers() const override { return TNElement::wrappers(libraryName_); }

private:
    BuiltInLibrary libraryName_;
};

/// The libraries of a packaged element. JSON: {"custom": [...], "standard": [...]}, both required.
struct LibraryInfo {
    std::vector<std::shared_ptr<CustomLibrary>> custom;
    std::vector<std::shared_ptr<StandardLibrary>> standard;

    static LibraryInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// The built-in libraries that the references name, each once, in the order of first mention.
std::vector<BuiltInLibrary> libraryRequirements(const std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>>& libraries);

}
