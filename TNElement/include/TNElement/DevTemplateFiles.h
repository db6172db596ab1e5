#pragma once

#include "TNElement/Template.h"

#include <TNZelvoIL/ContainerMeta.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/URL.h>

#include <optional>
#include <vector>

// The template files of a dev (source) pack as its compiler leaves them: what the packaged records are
// made from.
namespace TNElement::Dev {

/// One template file of a dev element.
struct ElementTemplateFile {
    Platform::URL url;
    /// Absent when compiling the file failed.
    std::optional<TNZelvoIL::TNTemplate> compiledTemplate;
    std::optional<std::vector<TNZelvoIL::ContainerMeta>> containers;
    /// The scope of the folder the file lies in.
    Template::FileScope scope = Template::FileScope::each;
};

/// One shared template file of a dev pack.
struct SharedTemplateFile {
    Platform::URL url;
    Template::FileScope scope = Template::FileScope::pageStart;
    /// Absent when compiling the file failed.
    std::optional<TNZelvoIL::TNTemplate> compiledTemplate;
};

}
