#pragma once

#include <string_view>

namespace TNProjectConverter::TNZProject {

/// The plug-in kind of a page of the new project.
enum class PluginIdentifier {
    folder,
    contactForm,
    fileSharing,
    blog,
    HTML,
    iFrame,
    markdown,
    offsite,
    photoAlbum,
    styledText,
    stacks,
    thirdParty,
};

/// The kind a legacy page's type text names: a data-record type or a plug-in class name, compared exactly.
/// Every other text is thirdParty; no text gives folder.
PluginIdentifier pluginIdentifier(std::string_view typeString);

}
