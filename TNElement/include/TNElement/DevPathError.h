#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace TNElement::Dev {

/// A name or path given to a source pack that would reach outside the folder it belongs to. Thrown before
/// anything is read, written or removed.
class DevPathError : public std::runtime_error {
public:
    enum class Kind {
        notAName,        ///< meant as one path component, but empty, ".", ".." or holding "/" or NUL
        absolute,        ///< an absolute path
        parentReference, ///< a path holding ".."
        outside,         ///< resolves, links included, outside its folder
    };
    DevPathError(Kind kind, std::string path);
    Kind kind() const { return kind_; }
    /// The name or path as given.
    const std::string& path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

}
