/*
 * Writes the parts of an element into an in-memory folder and reads its hooks script back. The
 * setters funnel through setFile(), most of them by way of setJSON(), so sealing and replacing a
 * child happen in one place. The encryption key given at construction serves both for sealing and
 * for opening. Encoding and sealing come before the folder is changed.
 */
#include "TNElement/ElementFileWrapper.h"

#include "TNElement/Asset.h"
#include "TNElement/Collection.h"
#include "TNElement/Library.h"
#include "TNElement/MCPCuratedCatalog.h"
#include "TNElement/PackChildren.h"
#include "TNElement/PropertyGroup.h"
#include "TNElement/Template.h"

#include <TNZelvoExtensions/DataHelpers.h>
#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/PrettyJSONEncoder.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>

namespace TNElement {

// The message is chosen by a single test, so a kind other than unableToEncodeHooks gets the "no
// data" text; a new kind needs its own branch.
ElementFileWrapper::ElementFileWrapperError::ElementFileWrapperError(Kind kind)
    : std::runtime_error(kind == Kind::unableToEncodeHooks ? "The hooks script cannot be written as UTF-8" : "The element has no data")
    , kind_(kind)
{
}

// Adopts an existing folder as it is; unlike the constructor below, it adds no subfolders.
ElementFileWrapper::ElementFileWrapper(std::shared_ptr<Platform::FileWrapper> wrapper, TNZelvoExtensions::EncryptionKey encryptionKey)
    : wrapper_(std::move(wrapper))
    , encryptionKey_(std::move(encryptionKey))
{
}

ElementFileWrapper::ElementFileWrapper(const std::string& filename, TNZelvoExtensions::EncryptionKey encryptionKey)
    : wrapper_(TNZelvoExtensions::named(Platform::FileWrapper::directory(), checkedChildName(filename)))
    , encryptionKey_(std::move(encryptionKey))
{
    // The four subfolders exist from the start, even if they stay empty.
    for (auto name : { templatesFilename, assetsFilename, librariesFilename, collectionsFilename })
        wrapper_->addFileWrapper(TNZelvoExtensions::named(Platform::FileWrapper::directory(), std::string(name)));
}

// Data is stored unchanged unless sealing is asked for, and the name is the same in both cases, so
// a reader cannot tell from the name which form it holds.
void ElementFileWrapper::setFile(std::string_view name, Platform::Data data, Sealing sealing)
{
    // Seal before touching the folder, so that a failure leaves it as it was.
    if (sealing == Sealing::sealed)
        data = TNZelvoExtensions::encrypted(data, encryptionKey_);
    setChild(*wrapper_, std::string(name), Platform::FileWrapper::regularFile(std::move(data)));
}

// Encoding finishes before setFile() is entered, so a value that cannot be encoded leaves the
// folder untouched.
template <typename T>
void ElementFileWrapper::setJSON(std::string_view name, const T& value, Sealing sealing)
{
    setFile(name, TNZelvoExtensions::pretty(Platform::JSONEncoder {}).encode(value), sealing);
}

// These setters differ only in the file name they fix, and the caller decides on sealing for each
// file.
void ElementFileWrapper::setTemplateInfo(const TemplateInfo& info, Sealing sealing) { setJSON(templateInfoFilename, info, sealing); }
void ElementFileWrapper::setAssetInfo(const AssetInfo& info, Sealing sealing) { setJSON(assetsInfoFilename, info, sealing); }
void ElementFileWrapper::setLibraryInfo(const LibraryInfo& info, Sealing sealing) { setJSON(librariesInfoFilename, info, sealing); }
void ElementFileWrapper::setCollectionInfo(const CollectionInfo& info, Sealing sealing) { setJSON(collectionsInfoFilename, info, sealing); }
void ElementFileWrapper::setPropertyInfo(const PropertyInfo& info, Sealing sealing) { setJSON(propertyInfoFilename, info, sealing); }
void ElementFileWrapper::setAIPropertyInfo(const MCPCuratedCatalog& catalog, Sealing sealing) { setJSON(aiPropertyInfoFilename, catalog, sealing); }
void ElementFileWrapper::setDefaultValues(const TNZelvoIL::Context& values, Sealing sealing) { setJSON(defaultValuesFilename, values, sealing); }

void ElementFileWrapper::setHooks(const std::string& script, Sealing sealing)
{
    Platform::Data bytes(script.begin(), script.end());
    // The check has to run on the plain bytes, because once sealed they are no longer expected to
    // be text. A script that fails it throws before anything is stored.
    if (!TNZelvoExtensions::asUtf8String(bytes))
        throw ElementFileWrapperError(ElementFileWrapperError::Kind::unableToEncodeHooks);
    setFile(hooksFilename, std::move(bytes), sealing);
}

// Nothing records whether the script was sealed, so the sealed reading is tried first and the
// plain one second.
std::optional<std::string> ElementFileWrapper::hooks() const
{
    try {
        auto opened = TNZelvoExtensions::decrypted(TNZelvoExtensions::childWrapperContent(*wrapper_, hooksFilename), encryptionKey_);
        // Bytes that open with the key but are not UTF-8 give an empty result here; the plain
        // reading is tried only after an exception.
        return TNZelvoExtensions::asUtf8String(opened);
    } catch (const std::exception&) {
        // Missing, or not sealed with this key: read again as a plain script; only that read's error counts.
    }
    return TNZelvoExtensions::asUtf8String(TNZelvoExtensions::childWrapperContent(*wrapper_, hooksFilename));
}

}
