#include "CompiledTemplateRead.h"

#include "TNElement/Template.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>

#include <Platform/JSONCoding.h>

namespace TNElement::detail {

std::shared_ptr<const TNZelvoIL::TNTemplate> readCompiledTemplate(const std::shared_ptr<Platform::FileWrapper>& wrapper, const std::optional<TNZelvoExtensions::EncryptionKey>& encryptionKey)
{
    if (!wrapper)
        throw Template::TemplateError(Template::TemplateError::Kind::missingTemplate);
    Platform::Data bytes = TNZelvoExtensions::wrapperContent(*wrapper);
    // A file that does not open with the key (or no key at all) is read as plain JSON; only that
    // reading's error reaches the caller.
    if (encryptionKey) {
        try {
            auto opened = TNZelvoExtensions::decrypted(bytes, *encryptionKey);
            return std::make_shared<const TNZelvoIL::TNTemplate>(Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(opened));
        } catch (...) {
        }
    }
    return std::make_shared<const TNZelvoIL::TNTemplate>(Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(bytes));
}

std::shared_ptr<Platform::FileWrapper> compiledTemplateWrapper(const TNZelvoIL::TNTemplate& compiledTemplate)
{
    return Platform::FileWrapper::regularFile(Platform::JSONEncoder().encode(compiledTemplate));
}

}
