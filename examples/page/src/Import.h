#pragma once

// The import mode of the page example, standing in for the host application: a legacy package converted,
// written as a new project package, read back from that package alone and published page by page.

#include <filesystem>

/// Reads the legacy package, converts it with its stacks nodes, writes the new package to
/// <output>/project (replacing one left there), loads it back (every decoding error names the file and the
/// path inside it) and publishes each page into <output>/site with the pack's elements, the files its pages
/// use under <output>/site/resources. With `seededIdentifiers` the converter draws identifiers counted from
/// 1, so that two runs write the same files. Returns the site folder; throws std::runtime_error.
std::filesystem::path importLegacyProject(const std::filesystem::path& legacyPackage, const std::filesystem::path& pack,
    const std::filesystem::path& outputFolder, bool seededIdentifiers);
