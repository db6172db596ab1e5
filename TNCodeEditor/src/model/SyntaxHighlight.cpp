#include "TNCodeEditor/SyntaxHighlight.h"

#include "model/Resources.h"

namespace TNCodeEditor {

SyntaxHighlight SyntaxHighlight::fromFile(std::string title, const std::filesystem::path& file)
{
    return SyntaxHighlight(std::move(title), readUTF8File(file));
}

const SyntaxHighlight& SyntaxHighlight::zelvoHTML()
{
    // A throwing initialiser leaves the static unset, so a later call tries again.
    static const SyntaxHighlight definition = fromFile("Zelvo HTML", resourceFolder() / "Languages" / "zelvoSyntax.js");
    return definition;
}

}
