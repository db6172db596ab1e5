/*
 * Sorts a plugin type string into a PluginIdentifier by exact, case-sensitive comparison with a
 * fixed table. A row can match on its data type or its class name, and a string that matches no
 * row counts as thirdParty, so the lookup has no failure result.
 */
#include "TNProjectConverter/project/PluginIdentifier.h"

#include <array>
#include <utility>

namespace TNProjectConverter::TNZProject {

PluginIdentifier pluginIdentifier(std::string_view typeString)
{
    struct Row {
        std::string_view dataType;
        std::string_view className;
        PluginIdentifier kind;
    };
    static constexpr std::array<Row, 10> rows { {
        { "Tavrin Contact Form Data", "TNContactFormPlugin", PluginIdentifier::contactForm },
        { "Tavrin File Sharing Data", "TNFileSharingPlugin", PluginIdentifier::fileSharing },
        { "Tavrin Blog Page Data", "TNBlogPlugin", PluginIdentifier::blog },
        { "Tavrin HTML Code Data", "TNHTMLPlugin", PluginIdentifier::HTML },
        { "Tavrin iFrame Data", "TNiFramePlugin", PluginIdentifier::iFrame },
        { "Tavrin Markdown Data", "TNMarkdownPlugin", PluginIdentifier::markdown },
        { "Tavrin Offsite Page Data", "TNOffsitePagePlugin", PluginIdentifier::offsite },
        { "Tavrin Photo Album Data", "TNPhotoPlugin", PluginIdentifier::photoAlbum },
        { "Tavrin Styled Text Page Data", "TNStyledPlugin", PluginIdentifier::styledText },
        { "com.yourhead.stacks", {}, PluginIdentifier::stacks },
    } };
    for (const Row& row : rows) {
        // The stacks row has no class name. Without the emptiness test an empty type string would
        // equal that blank field and come back as stacks instead of thirdParty.
        if (typeString == row.dataType || (!row.className.empty() && typeString == row.className))
            return row.kind;
    }
    return PluginIdentifier::thirdParty;
}

}
