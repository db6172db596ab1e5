#pragma once

// The legacy fixture generator (tests/fixtures/legacy_fixtures.py), run once per test program into a
// scratch folder. A missing /usr/bin/python3 fails the tests that need it.

#include "Platform/AnyValue.h"
#include "Platform/Data.h"
#include "Platform/JSONCoding.h"
#include "Platform/PropertyList.h"

#include <string>
#include <vector>

namespace LegacyFixtures {

enum class Form { xml, binary };
inline constexpr Form bothForms[] { Form::xml, Form::binary };
std::string name(Form);

/// The folder every case was written into; generated on the first call.
const std::string& folder();
/// Runs the generator for the given cases into `folder` (for cases written only on request).
void generate(const std::string& folder, const std::vector<std::string>& cases);

Platform::Data bytes(const std::string& caseName, Form);
/// What plistlib read back from the case.
Platform::JSON sidecar(const std::string& caseName);
/// A property list in the sidecar's notation, to compare with it.
Platform::JSON tagged(const Platform::PropertyList&);

Platform::Data readFile(const std::string& path);

/// The folder holding every package of legacy_packages.py written in `form` (each package in
/// <folder>/<name>, things outside them in <folder>/outside); generated on the first call.
const std::string& packages(Form);

/// A keyed archive case (<case>.archive) and the plain notation of its root (<case>.json).
Platform::Data archive(const std::string& caseName);
Platform::JSON archiveSidecar(const std::string& caseName);
/// A decoded archive value in the plain notation of keyed_archives.py.
Platform::JSON plain(const Platform::AnyValue&);
/// What the generator's own reader makes of archive bytes (its layout checked); throws when it refuses them.
Platform::JSON readArchiveWithPython(const Platform::Data& bytes);

}
