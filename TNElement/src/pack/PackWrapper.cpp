/*
 * Gives the pack's file tree its fixed layout and writes the files that lie directly in its root.
 * The setters encode their value and end in setFile(), which seals the bytes if asked and replaces
 * the root file of that name. Generic items are found through two mappings from an item's kind,
 * one to its info file and one to its folder, so the layout is decided in a single place.
 */
#include "TNElement/PackWrapper.h"

#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNProjectFiles.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>

namespace TNElement {

using TNZelvoExtensions::TNGenericItem;

// The text is built in the base initialiser, before identifier is moved into its member. For kinds
// other than missingGenericItem the identifier and itemKind play no part in the message.
PackWrapper::PackWrapperError::PackWrapperError(Kind kind, std::string identifier, TNGenericItem::Kind itemKind)
    : std::runtime_error(kind == Kind::missingGenericItem
              ? "The pack has no item \"" + identifier + "\" in \"" + std::string(folderName(itemKind)) + "\""
              : std::string("The pack has no data"))
    , kind_(kind)
    , identifier_(std::move(identifier))
    , itemKind_(itemKind)
{
}

// Creates all the section folders up front, empty. The writer skips a section whose folder is
// missing, so a folder left out of this list would drop its contents from new packs.
PackWrapper::PackWrapper(TNZelvoExtensions::EncryptionKey encryptionKey)
    : wrapper_(Platform::FileWrapper::directory())
    , encryptionKey_(std::move(encryptionKey))
{
    for (auto name : { componentsFilename, componentTemplatesFilename, componentAssetsFilename, librariesFilename, themesFilename, templatesFilename, resourcesFilename, projectsFilename })
        wrapper_->addFileWrapper(TNZelvoExtensions::named(Platform::FileWrapper::directory(), std::string(name)));
}

// Takes an existing tree as it is and adds no folders to it.
PackWrapper::PackWrapper(std::shared_ptr<Platform::FileWrapper> wrapper, TNZelvoExtensions::EncryptionKey encryptionKey)
    : wrapper_(std::move(wrapper))
    , encryptionKey_(std::move(encryptionKey))
{
}

std::string_view PackWrapper::infoFilename(TNGenericItem::Kind kind)
{
    switch (kind) {
    case TNGenericItem::Kind::resources: return resourceInfoFilename;
    // Prefabs live under the template names, here and in folderName(). The templates shared by
    // components are something else and have their own folder, componentTemplatesFilename.
    case TNGenericItem::Kind::prefab: return templateInfoFilename;
    case TNGenericItem::Kind::projects: return projectsInfoFilename;
    }
    return {};
}

std::string_view PackWrapper::folderName(TNGenericItem::Kind kind)
{
    switch (kind) {
    case TNGenericItem::Kind::resources: return resourcesFilename;
    case TNGenericItem::Kind::prefab: return templatesFilename;
    case TNGenericItem::Kind::projects: return projectsFilename;
    }
    return {};
}

void PackWrapper::setFile(std::string_view name, Platform::Data data, Sealing sealing)
{
    // Seal before touching the root, so that a failure leaves it as it was.
    if (sealing == Sealing::sealed)
        data = TNZelvoExtensions::encrypted(data, encryptionKey_);
    setChild(*wrapper_, std::string(name), Platform::FileWrapper::regularFile(std::move(data)));
}

void PackWrapper::setTemplateDescriptions(const Platform::Data& data, Sealing sealing)
{
    setFile(templateDescriptionsFilename, data, sealing);
}

// Writes the same root file as setGenericNode() does for the projects kind, so the later of the
// two calls wins.
void PackWrapper::setProjectsInfo(const TNZelvoExtensions::TNProjectFiles& projects, Sealing sealing)
{
    setFile(projectsInfoFilename, TNZelvoExtensions::pretty(Platform::JSONEncoder {}).encode(projects), sealing);
}

void PackWrapper::setGenericNode(const std::shared_ptr<TNZelvoExtensions::TNGenericNode<TNGenericItem>>& node, TNGenericItem::Kind kind, Sealing sealing)
{
    setFile(infoFilename(kind), TNZelvoExtensions::pretty(Platform::JSONEncoder {}).encode(node), sealing);
}

// An invalid identifier throws PackFormatError, whereas a missing folder and a missing item both
// throw missingGenericItem. The wrapper comes back as stored; nothing is decrypted here.
std::shared_ptr<Platform::FileWrapper> PackWrapper::genericItemWrapper(const std::string& identifier, TNGenericItem::Kind kind) const
{
    checkedChildName(identifier);
    auto folder = TNZelvoExtensions::childWrapper(*wrapper_, folderName(kind));
    auto item = folder ? TNZelvoExtensions::childWrapper(*folder, identifier) : nullptr;
    if (!item)
        throw PackWrapperError(PackWrapperError::Kind::missingGenericItem, identifier, kind);
    return item;
}

}
