/*
 * Holds one process-wide font catalogue behind a mutex, so worker threads can take it while
 * another caller swaps it.
 */
#include "TNTailwind/theme/WebFontCatalogue.h"

#include <mutex>

namespace TNTailwind {

namespace {

std::shared_ptr<GoogleFonts> defaultCatalogue()
{
    return std::make_shared<GoogleFonts>([] {
        // The key and host are read when this lambda runs, not when the catalogue object is built.
        return GoogleFontService(WebFontSettings::apiKey().value_or(""), WebFontSettings::catalogueHost()).fetchFonts();
    });
}

std::mutex& catalogueMutex()
{
    // Never destroyed, so threads still running at exit can lock it.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<GoogleFonts>& catalogue()
{
    static auto* instance = new std::shared_ptr<GoogleFonts>(defaultCatalogue());
    return *instance;
}

}

std::shared_ptr<GoogleFonts> sharedWebFontCatalogue()
{
    std::lock_guard lock(catalogueMutex());
    return catalogue();
}

std::shared_ptr<GoogleFonts> replaceSharedWebFontCatalogue(std::shared_ptr<GoogleFonts> replacement)
{
    std::lock_guard lock(catalogueMutex());
    auto former = std::move(catalogue());
    // A null replacement restores the default catalogue, so the slot is not left empty.
    catalogue() = replacement ? std::move(replacement) : defaultCatalogue();
    return former;
}

}
