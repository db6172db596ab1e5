/*
 * Declares the records a keyed archive yields for a library item and for the three kinds of
 * partial built on top of it. The kind of a partial is told by its type: isExternal and isTemplate
 * are virtual answers, not stored flags. Each class also reports its archived name chain, most
 * derived first and NSObject last. Document::convertStacksPartials later reads uid, title and
 * topNode from these records.
 */
#pragma once

// The stacks plug-in's library items and shared partials, read only from archives.

#include "Platform/KeyedUnarchiver.h"
#include "Platform/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNProjectConverter {

// The shared_ptr member below needs no more than this declaration; code that reaches into topNode
// must include the node's own header.
class ZelvoYHPartialTopNode;

/// A base class only: no archived name maps to it.
class ZelvoYHLibraryItem : public Platform::KeyedCodable {
public:
    std::optional<Platform::URL> releaseNotesURL;
    bool needsUpdate = false;
    bool removable = false;
    bool uninstallable = false;
    std::string builtInPath;
    std::string imageLargePath;
    std::string helpURL;
    std::string infoURL;
    bool deprecated = false;
    bool hidden = false;
    std::string filteredTag;
    std::string primaryTag;
    std::string version;
    std::string author;
    std::string subtitle;
    std::vector<std::string> tags;
    std::string title;
    std::string type;
    /// Script-safe: every "." and "-" of the archived uid became "_".
    std::string uid;
    std::string path;

    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { "NSObject" }; }
};

class ZelvoYHPartial : public ZelvoYHLibraryItem {
public:
    static constexpr const char* archivedName = "YHPartial";

    std::int64_t version0 = 1;
    std::int64_t version1 = 1;
    std::int64_t version2 = 0;
    std::int64_t build = 0;
    // May be null; convertStacksPartials skips a partial without a top node.
    std::shared_ptr<ZelvoYHPartialTopNode> topNode;
    bool dirty = false;
    bool isEditable = false;
    std::string headerTitle;

    virtual bool isExternal() const { return false; }
    virtual bool isTemplate() const { return false; }

    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }

    /// By title, canonically composed, case-sensitive; equal titles are not less.
    friend bool operator<(const ZelvoYHPartial& a, const ZelvoYHPartial& b);
};

class ZelvoYHExternalPartial : public ZelvoYHPartial {
public:
    static constexpr const char* archivedName = "YHExternalPartial";
    bool isExternal() const override { return true; }
    // Overriding replaces the inherited list, so the whole chain is spelled out here. A class
    // inserted into the hierarchy must be added to each list below it.
    std::vector<std::string> archivedClassNames() const override { return { archivedName, ZelvoYHPartial::archivedName, "NSObject" }; }
};

// A template also answers true to isExternal, which it inherits, so code that tells the two apart
// must test isTemplate first.
class ZelvoYHTemplatePartial : public ZelvoYHExternalPartial {
public:
    static constexpr const char* archivedName = "YHTemplatePartial";
    bool isTemplate() const override { return true; }
    std::vector<std::string> archivedClassNames() const override
    {
        return { archivedName, ZelvoYHExternalPartial::archivedName, ZelvoYHPartial::archivedName, "NSObject" };
    }
};

}
