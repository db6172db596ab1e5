#pragma once

#include <Platform/FileWrapper.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Names taken from pack records (template, asset and library file names, item identifiers) become the
// names of children inside a pack's folders. Every lookup and write of such a name goes through these
// helpers, so a record can never reach outside the folder it belongs to.
namespace TNElement {

/// An entry of a pack that cannot be taken as it stands: a name from a pack record that cannot be the
/// name of a child, a symbolic link, an entry of the wrong kind (a file where a folder belongs or the
/// reverse), a text child that is not UTF-8, or a child of a sealed pack that does not open with its key.
class PackFormatError : public std::runtime_error {
public:
    enum class Kind { invalidChildName, symbolicLink, wrongKind, notText, notSealed };

    PackFormatError(Kind kind, std::string name);
    Kind kind() const { return kind_; }
    /// The offending name as the record gave it, or the entry's path inside the package.
    const std::string& name() const { return name_; }

private:
    Kind kind_;
    std::string name_;
};

/// True for a single path component: not empty, not "." or "..", without "/" or NUL.
bool isChildName(std::string_view name);
/// The name itself; throws PackFormatError (invalidChildName) naming it when it is no child name.
const std::string& checkedChildName(const std::string& name);
/// What follows the last "/" of a relative file name ("../x.css" gives "x.css", "x/" gives "").
std::string lastPathComponent(std::string_view filename);

/// The child of `folder` under `name`; null when there is none or the name is no child name.
std::shared_ptr<Platform::FileWrapper> childNamed(const Platform::FileWrapper& folder, std::string_view name);
/// Throws PackFormatError (symbolicLink) naming `path`, or the path below it, when the wrapper or anything
/// inside it is a symbolic link: a pack stores files and folders only.
void refuseSymbolicLinks(const Platform::FileWrapper& wrapper, const std::string& path);

/// Stores `child` in `folder` under `name`, replacing a child of that name. Throws PackFormatError before
/// anything changes when the name is no child name, std::logic_error when `folder` is no directory.
void setChild(Platform::FileWrapper& folder, const std::string& name, std::shared_ptr<Platform::FileWrapper> child);

}
