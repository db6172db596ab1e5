/*
 * Reports data that could be read neither as plain nor as sealed content. Without a sealed error
 * the plain one is thrown unchanged; otherwise its text gains a summary of the sealed one.
 */
#include "TNZelvoExtensions/EncryptedDecoding.h"

namespace TNZelvoExtensions::detail {

namespace {

// Names the failure without its details: a decoding error's description may quote opened bytes.
std::string summary(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Platform::DecodingError& decoding) {
        std::string path = Platform::describe(decoding.codingPath());
        return std::string("opened, but ") + std::string(Platform::toString(decoding.kind())) + (path.empty() ? "" : " at " + path);
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "unknown error";
    }
}

}

void throwPlainDecodingError(const Platform::DecodingError& plain, std::exception_ptr sealed)
{
    if (!sealed)
        throw plain;
    Platform::DecodingError combined(plain.kind(), plain.codingPath(),
        plain.debugDescription() + " (read as sealed data: " + summary(sealed) + ")");
    try {
        std::rethrow_exception(sealed);
    } catch (...) {
        // Thrown inside the handler so that the sealed error, current there, is nested in the
        // combined one.
        std::throw_with_nested(combined);
    }
}

}
