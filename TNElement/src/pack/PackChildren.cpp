/*
 * Guards the names and contents that go into a pack's file tree. A bad name ends either in a
 * PackFormatError, through checkedChildName(), or in a null result, through childNamed(), so a
 * caller picks between failing and treating the child as absent. setChild() is the storing side:
 * it checks the name, drops a child already held under it and adds the new one.
 */
#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>

namespace TNElement {

namespace {

// Spells a NUL as the two characters \0, because what() hands out a C string that would otherwise
// end at the NUL and hide the rest of the message.
std::string printable(const std::string& name)
{
    std::string text;
    for (char c : name) {
        if (c == '\0')
            text += "\\0";
        else
            text += c;
    }
    return text;
}

std::string message(PackFormatError::Kind kind, const std::string& name)
{
    switch (kind) {
    case PackFormatError::Kind::invalidChildName: return "Not a file name inside a pack: \"" + printable(name) + "\"";
    case PackFormatError::Kind::symbolicLink: return "A pack holds no symbolic links: \"" + printable(name) + "\"";
    case PackFormatError::Kind::wrongKind: return "A pack entry of the wrong kind (a file where a folder belongs, or the reverse): \"" + printable(name) + "\"";
    case PackFormatError::Kind::notText: return "A pack entry that is not UTF-8 text: \"" + printable(name) + "\"";
    case PackFormatError::Kind::notSealed: return "\"" + printable(name) + "\" cannot be opened with this key or is damaged";
    }
    return {};
}

}

// The base class is initialised first, so message() reads name before it is moved into name_.
// name_ keeps the raw name, without the spelling printable() gives it.
PackFormatError::PackFormatError(Kind kind, std::string name)
    : std::runtime_error(message(kind, name))
    , kind_(kind)
    , name_(std::move(name))
{
}

// Accepts exactly one path step: "icon.png" and "..." pass, while "", ".", "..", "a/b" and a name
// with a NUL do not.
bool isChildName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Returns its own argument by reference, so the result must not outlive a temporary passed in.
const std::string& checkedChildName(const std::string& name)
{
    if (!isChildName(name))
        throw PackFormatError(PackFormatError::Kind::invalidChildName, name);
    return name;
}

// "a/b.txt" gives "b.txt", a name without a slash comes back whole, and "a/" gives an empty
// string.
std::string lastPathComponent(std::string_view filename)
{
    auto slash = filename.rfind('/');
    return std::string(slash == std::string_view::npos ? filename : filename.substr(slash + 1));
}

std::shared_ptr<Platform::FileWrapper> childNamed(const Platform::FileWrapper& folder, std::string_view name)
{
    if (!isChildName(name))
        return nullptr;
    return TNZelvoExtensions::childWrapper(folder, name);
}

// The link test comes before the descent, so a link is refused and not followed. path grows by one
// name per level and tells the reader of the error where the link sits.
void refuseSymbolicLinks(const Platform::FileWrapper& wrapper, const std::string& path)
{
    if (wrapper.isSymbolicLink())
        throw PackFormatError(PackFormatError::Kind::symbolicLink, path);
    for (const auto& [name, child] : wrapper.fileWrappers())
        refuseSymbolicLinks(*child, path + "/" + name);
}

// child must not be null. Its preferred filename is changed on the caller's own object, and this
// has to happen before it is added, since addFileWrapper() gets no name of its own.
void setChild(Platform::FileWrapper& folder, const std::string& name, std::shared_ptr<Platform::FileWrapper> child)
{
    checkedChildName(name);
    if (!folder.isDirectory())
        throw std::logic_error("A pack child can only be stored in a folder");
    child->setPreferredFilename(name);
    // Removing the old entry first makes this a replacement, so the folder does not hold two
    // children of one name.
    if (auto existing = TNZelvoExtensions::childWrapper(folder, name))
        folder.removeFileWrapper(*existing);
    folder.addFileWrapper(std::move(child));
}

}
