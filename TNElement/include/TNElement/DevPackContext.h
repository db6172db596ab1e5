#pragma once

#include <Platform/URL.h>

#include <filesystem>
#include <memory>

namespace Platform {
class SerialExecutor;
}

namespace TNElement::Dev {

/// The serial executor of one source pack: every change its folder objects learn of is applied there, in
/// order. Releasing the last reference from one of its own jobs is safe.
std::shared_ptr<Platform::SerialExecutor> makePackExecutor();

/// What the live folder objects of one source pack share: the executor on which they apply changes, and
/// the pack folder, outside of which no symbolic link is followed (such a link could pull any file of the
/// machine into a render or a built pack).
struct PackContext {
    std::shared_ptr<Platform::SerialExecutor> executor;
    /// The pack folder with its links resolved; empty until filled in.
    std::filesystem::path root;

    /// A new executor and the folder at `packFolder`.
    static PackContext make(const Platform::URL& packFolder);
    /// This context with the gaps filled: a new executor, and `ownFolder` as the root (an object made
    /// alone confines links to its own folder).
    PackContext completed(const Platform::URL& ownFolder) const;

    /// False for an entry that is a symbolic link (or lies below one) resolving outside the root, or that
    /// cannot be resolved; true for everything else, missing entries included.
    bool admits(const Platform::URL& entry) const;
};

}
