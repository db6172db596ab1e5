#pragma once

// The errors of reading a legacy project package.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace TNProjectConverter::TN8Project {

/// A package entry that is missing or cannot be read. Equal, and hashed, by its case alone; `entry` says
/// which entry of the package it was ("Pages/About/Data"), for messages.
class ProjectError : public std::runtime_error {
public:
    enum class Case {
        noFileWrappers,
        noDefaultPageAttributes,
        invalidDefaultPageAttributesContentsPlistFile,
        noPagesWrapper,
        noPagesWrappers,
        noPagesContentsPlistFile,
        invalidProjectFile,
        invalidContentsPlistFile,
        noStacksContentsPlistFile,
    };

    ProjectError(Case errorCase, std::string entry);

    Case errorCase() const { return case_; }
    const std::string& entry() const { return entry_; }

    bool operator==(const ProjectError& other) const { return case_ == other.case_; }
    bool operator==(Case other) const { return case_ == other; }

private:
    Case case_;
    std::string entry_;
};

const char* name(ProjectError::Case);

/// A page's child-pages record lacks a required key. `description`: "No value associated with key <key> in
/// page <folder name>"; `path`: "Path: " and the coding path of the container that lacks it, joined by ".".
class ReadError : public std::runtime_error {
public:
    enum class Case { decodeFailure };

    ReadError(std::string description, std::string path);

    Case errorCase() const { return Case::decodeFailure; }
    const std::string& description() const { return description_; }
    const std::string& path() const { return path_; }

private:
    std::string description_;
    std::string path_;
};

/// A page tree nested deeper than the reader follows. `entry` is the page folder where it stopped.
class PageNestingError : public std::runtime_error {
public:
    static constexpr std::size_t maximumDepth = 256;

    explicit PageNestingError(std::string entry);
    const std::string& entry() const { return entry_; }

private:
    std::string entry_;
};

}

template <>
struct std::hash<TNProjectConverter::TN8Project::ProjectError> {
    std::size_t operator()(const TNProjectConverter::TN8Project::ProjectError& error) const noexcept
    {
        return std::hash<int> {}(static_cast<int>(error.errorCase()));
    }
};
