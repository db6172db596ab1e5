#pragma once

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/FileWrapper.h>

#include <memory>
#include <optional>

namespace TNElement::detail {

/// Reads a compiled template from its file: opened with the key and decoded, or else decoded as plain
/// JSON (whose error is thrown). Throws Template::TemplateError (missingTemplate) without a file.
std::shared_ptr<const TNZelvoIL::TNTemplate> readCompiledTemplate(const std::shared_ptr<Platform::FileWrapper>& wrapper, const std::optional<TNZelvoExtensions::EncryptionKey>& encryptionKey);

/// The compiled template as compact JSON in a new regular-file wrapper without a name.
std::shared_ptr<Platform::FileWrapper> compiledTemplateWrapper(const TNZelvoIL::TNTemplate& compiledTemplate);

}
