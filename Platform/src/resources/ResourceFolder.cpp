/*
 * Finds a library's resource folder from an environment override or, failing that, from where the
 * binary containing the anchor address lies on disk.
 */
#include "Platform/ResourceFolder.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace Platform {

std::optional<std::filesystem::path> resourceFolder(std::string_view library, const void* anchor)
{
    std::string variable = "ZELVO_RESOURCES_";
    for (char character : library)
        variable += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    if (const char* override = std::getenv(variable.c_str()); override && *override)
        return std::filesystem::path(override);

    Dl_info info {};
    if (!anchor || !dladdr(anchor, &info) || !info.dli_fname || !*info.dli_fname)
        return std::nullopt;
    std::error_code error;
    // Symbolic links are resolved first, so the share folder is sought beside the real binary.
    std::filesystem::path binary = std::filesystem::canonical(info.dli_fname, error);
    if (error)
        binary = std::filesystem::absolute(info.dli_fname, error);
    if (error)
        return std::nullopt;
    // For library core, /opt/app/lib/libcore.so gives /opt/app/share/core; whether it exists is
    // left to the caller.
    return (binary.parent_path().parent_path() / "share" / std::string(library)).lexically_normal();
}

}
