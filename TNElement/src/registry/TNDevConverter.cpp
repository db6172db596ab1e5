/*
 * Exports a development pack as a built pack and reports progress to a replaceable callback.
 * exportPack catches whatever its steps throw and hands it back in the result, so a caller has to
 * look at the error there.
 */
#include "TNElement/TNDevConverter.h"

#include "TNElement/DevPack.h"
#include "TNElement/Pack.h"
#include "TNElement/TNDevPack.h"

namespace TNElement::TNDev {

std::string Converter::title(const Dev::ElementSource& element)
{
    if (element.info && element.info->title)
        return *element.info->title;
    return element.url.lastPathComponent();
}

Converter::Callback Converter::callback() const
{
    std::lock_guard lock(mutex_);
    return callback_;
}

void Converter::setCallback(Callback callback)
{
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

// callback() hands out a copy and lets go of the mutex before the call, so a callback may itself
// call setCallback without deadlock.
void Converter::report(CallbackType kind, const Payload& payload) const
{
    if (auto current = callback())
        current(kind, payload);
}

Converter::Result Converter::exportPack(const std::shared_ptr<Pack>& devPack, std::int64_t build, const TNZelvoExtensions::EncryptionKey& encryptionKey)
{
    Result result;
    try {
        auto source = devPack->v1ElementDevPack();
        auto snapshot = source->snapshot();
        // Copied once, so a setCallback during the export leaves the element reports as they were;
        // the final packFailed report looks the callback up afresh.
        auto elementReports = callback();
        std::exception_ptr elementError;
        result.pack = TNElement::Pack::make(snapshot, build, encryptionKey,
            [&](Dev::ConverterCallbackType kind, const Dev::ElementSource& element, std::exception_ptr error) {
                // The conversion goes on over the other elements, but the export has failed: nothing more
                // is reported for them.
                if (elementError)
                    return;
                // Recorded before the report goes out, so the first failing element is itself
                // still reported.
                if (kind == CallbackType::componentFailed)
                    elementError = error;
                if (elementReports)
                    elementReports(kind, Component { &element, error });
            });
        // A pack missing one of its elements would be reported as built: the element's failure fails it.
        if (elementError) {
            result.pack.reset();
            std::rethrow_exception(elementError);
        }
    } catch (...) {
        result.pack.reset();
        result.error = std::current_exception();
        report(CallbackType::packFailed, devPack);
    }
    return result;
}

}
