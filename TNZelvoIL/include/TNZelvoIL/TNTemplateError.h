#pragma once

#include <Platform/CodingError.h>

#include <exception>
#include <string>

namespace TNZelvoIL {

/// A compiled template's IL JSON text that could not be read: the reader's error and the text.
class TNTemplateError : public std::exception {
public:
    static TNTemplateError decodeError(Platform::DecodingError error, std::string zelvoIL)
    {
        return TNTemplateError(std::move(error), std::move(zelvoIL));
    }

    const Platform::DecodingError& error() const { return error_; }
    const std::string& zelvoIL() const { return zelvoIL_; }

    /// The reader's message; the error adds none of its own.
    const char* what() const noexcept override { return error_.what(); }

private:
    TNTemplateError(Platform::DecodingError error, std::string zelvoIL)
        : error_(std::move(error))
        , zelvoIL_(std::move(zelvoIL))
    {
    }

    Platform::DecodingError error_;
    std::string zelvoIL_;
};

}
