#pragma once

#include "TNElement/DevPackSource.h"

#include <TNZelvoExtensions/EncryptionKey.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>

namespace TNElement {
class Pack;
}

namespace TNElement::TNDev {

class Pack;

/// Turns the source pack of a registry entry into a packaged pack, reporting progress through its callback.
class Converter {
public:
    using CallbackType = Dev::ConverterCallbackType;
    /// What a component report carries: the source element, and for componentFailed its error.
    struct Component {
        const Dev::ElementSource* element = nullptr;
        std::exception_ptr error;
    };
    /// packFailed carries the registry entry; the three component kinds a Component.
    using Payload = std::variant<std::shared_ptr<Pack>, Component>;
    /// Called on the converting thread.
    using Callback = std::function<void(CallbackType, const Payload&)>;

    struct Result {
        /// Absent when the export failed.
        std::shared_ptr<TNElement::Pack> pack;
        /// Why it failed: the entry's or the conversion's error (its text from elementErrorDescription).
        std::exception_ptr error;
    };

    /// A source element's title: its info's, else its folder's name.
    static std::string title(const Dev::ElementSource& element);

    Callback callback() const;
    /// Takes effect for the reports sent after it; a conversion already started keeps its callback.
    void setCallback(Callback callback);

    /// Opens the entry's source pack and builds the packaged pack from it, stamped with `build` and sealed
    /// with `encryptionKey`. Never throws. Reports addComponent / componentCompleted per element; an element
    /// that fails to build (componentFailed) fails the whole export. Every failure ends with one packFailed.
    Result exportPack(const std::shared_ptr<Pack>& devPack, std::int64_t build, const TNZelvoExtensions::EncryptionKey& encryptionKey);

private:
    void report(CallbackType kind, const Payload& payload) const;

    mutable std::mutex mutex_;
    Callback callback_;
};

}
