#pragma once

#include <TNZelvoExtensions/AsyncOperation.h>
#include <TNZelvoExtensions/EncryptionKey.h>

#include <Platform/URL.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace TNElement {

class Pack;
class PackLoader;

/// Loads one pack on the pack-loader queue. Made by PackLoader only; read its fields once it finished.
class PackLoadOperation final : public TNZelvoExtensions::AsyncOperation {
public:
    const TNZelvoExtensions::EncryptionKey& encryptionKey() const { return encryptionKey_; }
    const Platform::URL& url() const { return url_; }
    /// Present after a successful load.
    const std::shared_ptr<Pack>& pack() const { return pack_; }
    /// Present after a failed load.
    const std::exception_ptr& error() const { return error_; }

    void execute() override;

private:
    friend class PackLoader;
    PackLoadOperation(Platform::URL url, TNZelvoExtensions::EncryptionKey encryptionKey);

    TNZelvoExtensions::EncryptionKey encryptionKey_;
    Platform::URL url_;
    std::shared_ptr<Pack> pack_;
    std::exception_ptr error_;
};

/// Loads the installed packs side by side on the shared pack-loader queue.
class PackLoader {
public:
    struct PackLocation {
        Platform::URL url;
        /// Absent: the pack key setting (TNElement/PackKey.h).
        std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey;
    };

    /// The packs that were read, in the order of their locations; blocks until every load ended. A pack
    /// that cannot be read is left out with one line "FAILED TO LOAD PACK! <error> <url>"; a location's
    /// own key is the only one tried. Called from an operation of the pack-loader queue, it loads on the
    /// calling thread instead of waiting for that queue. Throws only PackKeyError, when a location without
    /// key meets a pack key setting of the wrong form.
    std::vector<std::shared_ptr<Pack>> loadPacksFrom(const std::vector<PackLocation>& locations) const;
};

}
