#pragma once

// One page folder of a legacy package: its records, its plug-in's data and its child pages.

#include "TNProjectConverter/records/Sandwich.h"

#include "Platform/Data.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class FileWrapper;
}

namespace TNProjectConverter {

class ZelvoYHNode;

namespace TN8Project {

/// Shared by whoever lists it. Equal and hashed by `id`, ordered by `title`. The loaders write distinct
/// members, so different loaders of one page may run at once; one loader must not run twice at once, and a
/// member must not be read while its loader runs.
class Page {
public:
    /// Reads the archived plug-in data and the child pages (recursively, at most
    /// PageNestingError::maximumDepth levels). `entry` is the folder's place in the package, for errors.
    /// Throws ProjectError noFileWrappers for a folder that is no directory, ReadError for a child-pages
    /// record that lacks a key, PageNestingError, and other decoding errors unchanged.
    static std::shared_ptr<Page> create(std::shared_ptr<Platform::FileWrapper> wrapper, std::string entry = {});

    /// A fresh UUID text at creation.
    std::string id;
    const std::shared_ptr<Platform::FileWrapper>& wrapper() const { return wrapper_; }
    /// Where the folder lies in the package ("Pages/About/ChildPages/Team").
    const std::string& entry() const { return entry_; }

    std::optional<Sandwich> sandwich;
    std::optional<Sandwich> dataSandwich;
    std::optional<Platform::Data> archivedPluginData;
    std::optional<Sandwich> pageAttributesSandwich;
    std::optional<Sandwich> childPagesSandwich;
    /// A new folder holding the data files the data record lists (the same wrappers as in "Data").
    std::shared_ptr<Platform::FileWrapper> filesWrapper;
    bool isIndex = false;
    std::optional<std::vector<std::shared_ptr<Page>>> children;
    std::shared_ptr<ZelvoYHNode> node;

    /// The page record's title, else "Unknown".
    std::string title() const;
    /// The page record's plug-in class name, else "Unknown".
    std::string pluginClassName() const;
    /// "" without a page record; else the data record's kind text unless it is `other`; else the plug-in
    /// class name, or "".
    std::string pluginType() const;

    /// Each throws ProjectError, or the decoder's error (its source the record's entry); a failing loader
    /// changes nothing.
    void loadSandwich();
    void loadChildPages();
    void loadPageAttributesSandwich();
    void loadArchivedPluginData();
    void loadDataFolder();

    bool operator==(const Page& other) const;
    /// By title, canonically composed, case-sensitive; equal titles are not less.
    bool operator<(const Page& other) const;
    std::size_t hashValue() const;

    struct MadeByCreate {
        explicit MadeByCreate() = default;
    };
    Page(MadeByCreate, std::shared_ptr<Platform::FileWrapper> wrapper, std::string entry, std::size_t depth);

private:
    std::shared_ptr<Platform::FileWrapper> wrapper_;
    std::string entry_;
    std::size_t depth_;
};

}

}

template <>
struct std::hash<TNProjectConverter::TN8Project::Page> {
    std::size_t operator()(const TNProjectConverter::TN8Project::Page& page) const noexcept { return page.hashValue(); }
};
