/*
 * Builds the exceptions thrown while a project is read: each composes its what() text from the
 * given parts and keeps those parts for handlers. A noFileWrappers case at entry "Data" reads:
 * noFileWrappers at "Data".
 */
#include "TNProjectConverter/reader/ProjectError.h"

namespace TNProjectConverter::TN8Project {

const char* name(ProjectError::Case errorCase)
{
    // There is no default label, so compilers can warn when a new case has no name here; the
    // return after the switch serves values outside the enumeration.
    switch (errorCase) {
    case ProjectError::Case::noFileWrappers: return "noFileWrappers";
    case ProjectError::Case::noDefaultPageAttributes: return "noDefaultPageAttributes";
    case ProjectError::Case::invalidDefaultPageAttributesContentsPlistFile: return "invalidDefaultPageAttributesContentsPlistFile";
    case ProjectError::Case::noPagesWrapper: return "noPagesWrapper";
    case ProjectError::Case::noPagesWrappers: return "noPagesWrappers";
    case ProjectError::Case::noPagesContentsPlistFile: return "noPagesContentsPlistFile";
    case ProjectError::Case::invalidProjectFile: return "invalidProjectFile";
    case ProjectError::Case::invalidContentsPlistFile: return "invalidContentsPlistFile";
    case ProjectError::Case::noStacksContentsPlistFile: return "noStacksContentsPlistFile";
    }
    return "projectError";
}

ProjectError::ProjectError(Case errorCase, std::string entry)
    : std::runtime_error(std::string(name(errorCase)) + " at \"" + entry + "\"")
    , case_(errorCase)
    , entry_(std::move(entry))
{
}

// The base class is initialized before the members, so the message is built while both strings are
// still intact and the moves come after.
ReadError::ReadError(std::string description, std::string path)
    : std::runtime_error(description + " (" + path + ")")
    , description_(std::move(description))
    , path_(std::move(path))
{
}

PageNestingError::PageNestingError(std::string entry)
    : std::runtime_error("The pages nest deeper than " + std::to_string(maximumDepth) + " levels at \"" + entry + "\"")
    , entry_(std::move(entry))
{
}

}
