#pragma once

// The entry of the legacy package reader: a package read in twelve phases into a TN8Project::File.
//
// Each phase ends with one line through the diagnostics sink: "<label> <milliseconds>" for eleven of them and
// the list of image names the shared partials use for the tenth. Per-page and per-node work runs as tasks on
// the shared pool; a task's own failure is dropped and leaves its page field absent. Errors that end the read
// are ProjectError (with the package-relative entry), ReadError, PageNestingError or the decoder's
// DecodingError (its source the entry it was found in).

#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/reader/Resources.h"

#include "Platform/Forward.h"
#include "Platform/URL.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TNProjectConverter {

class ZelvoYHNode;
struct StacksDecodingContext;

namespace TN8Project {

/// How phases 7 and 10 spread the nodes' attribute steps: in batches on the shared pool from `inlineBelow` nodes
/// on, inline on the reader's task below. The results are the same either way; benchmarks compare the two.
struct NodeBatching {
    std::size_t inlineBelow = 2048; // StackConverter::inlineSettingsThreshold
};

/// Reads the package at `url` (a file URL) through FileWrapper::read: throws std::filesystem::filesystem_error
/// when it cannot be read, else what the wrapper form throws.
Platform::Task<File> from(Platform::URL url, ReferenceAccess access = {}, NodeBatching batching = {});
/// Reads an opened package. `documentURL` only serves the resource database's file references.
Platform::Task<File> from(std::shared_ptr<Platform::FileWrapper> wrapper, Platform::URL documentURL, ReferenceAccess access = {},
    NodeBatching batching = {});

/// The record of a folder's "Contents.plist". Throws ProjectError invalidContentsPlistFile (entry: the file)
/// when it is missing, no regular file or without contents, and the decoder's error otherwise.
Sandwich decodeContentsPlist(const Platform::FileWrapper& folder, const std::string& folderEntry = {});

/// The record of "DefaultPageAttributes/Contents.plist" (no lower-case alternative). Throws ProjectError
/// noDefaultPageAttributes or invalidDefaultPageAttributesContentsPlistFile, or the decoder's error.
Sandwich readDefaultPageAttributes(const Platform::FileWrapper& package);

/// The stacks plug-in's shared folder: its record, then (when the record carries partial data) the site-image
/// resolver into `context`, then the plain partials, resolved through it and ordered by title. Throws
/// ProjectError noStacksContentsPlistFile; the decoder's or unarchiver's error (source: the folder's
/// "Contents.plist"), also for a partial whose node tree lists a node twice.
StacksData readStacksData(std::shared_ptr<Platform::FileWrapper> folder, StacksDecodingContext& context,
    const std::string& entry = "SharedPluginData/YHStacksPlugin");

/// Each page, then its descendants (pre-order).
std::vector<std::shared_ptr<Page>> flattenPages(const std::vector<std::shared_ptr<Page>>& pages);
std::vector<std::shared_ptr<ZelvoYHNode>> joinNodeLists(const std::vector<std::vector<std::shared_ptr<ZelvoYHNode>>>& lists);

/// Milliseconds of a duration in nanoseconds as a timing line writes them: the shortest text that reads back
/// as the same double, ".0" added to a whole number (3 000 000 → "3.0", 10 → "1e-05").
std::string timingText(std::int64_t nanoseconds);
/// Line 10: the names each in double quotes (with " and \ escaped), comma-separated, in brackets.
std::string imageNamesLine(const std::vector<std::string>& names);
/// True for a name the shared partials' image list takes (by its suffix, case-sensitive).
bool isUsedImageName(std::string_view text);

}

}
