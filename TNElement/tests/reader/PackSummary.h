/*
 * Reduces a loaded pack to one JSON object that can be compared with the summary another reader
 * makes of the same package. summaryOf walks the pack's elements, themes, shared assets and
 * templates, prefabs and projects, and puts file contents in as text, parsed JSON or just a size.
 * peerSummaryNormalised is applied to the other side's summary: it passes each template through
 * this system's decoder and encoder, so that differences in notation do not count as differences
 * in content.
 */
#pragma once

// The summary of a pack that the Python peer's reader prints (pack_peer.py read), made here from a loaded
// pack, so both readers can be compared on one package.

#include "TNElement/Pack.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/JSONCoding.h>

#include <nlohmann/json.hpp>

namespace TNElementTests {

using nlohmann::json;
using TNElement::Pack;

// Copies the bytes without checking them. Bytes that are not UTF-8 only cause an error later, when
// the JSON holding them is dumped.
inline std::string textOf(const Platform::Data& data)
{
    return std::string(data.begin(), data.end());
}

// Encoded values are parsed again so that they sit in the summary as structure and not as a
// string; key order and spacing then play no part in a comparison. Malformed text throws.
inline json parsed(const std::string& text)
{
    return json::parse(text);
}

/// The IL as this system reads and writes it, so both sides compare one form.
inline json normalisedIL(const json& il)
{
    // The view points into the temporary string from dump, which lives until the end of this
    // statement, so the decoding has to stay in the same expression.
    auto compiled = Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(std::string_view(il.dump()));
    return parsed(Platform::JSONEncoder().encodeToString(compiled));
}

// Gives the decrypted bytes, or the input unchanged when decryption throws a standard exception.
// The caller is not told which of the two it got.
inline Platform::Data openedOrPlain(const Platform::Data& bytes, const TNZelvoExtensions::EncryptionKey& key)
{
    try {
        return TNZelvoExtensions::decrypted(bytes, key);
    } catch (const std::exception&) {
        return bytes;
    }
}

/// The summary the peer's reader prints, made from a loaded pack (element children read on use).
inline json summaryOf(const Pack& pack)
{
    json summary { { "identifier", pack.identifier() }, { "author", pack.author() }, { "version", pack.version() }, { "build", pack.build() } };
    // Starting from an empty object makes a pack without elements give {} here and not null. The
    // sections below do the same.
    summary["elements"] = json::object();
    for (const auto& [identifier, element] : pack.elements()) {
        // Keyed by file name, so of two records with the same name the later one would stay. Each
        // record must have a compiled template, as the result is dereferenced unchecked.
        json templates = json::object();
        for (const auto& record : element->templates())
            templates[record->filename()] = parsed(Platform::JSONEncoder().encodeToString(*record->compiledTemplate()));
        json assets = json::object();
        for (const auto& asset : element->assets())
            assets[asset->filename()] = textOf(*asset->wrapper()->regularFileContents());
        json libraries = json::object();
        auto libraryInfo = element->libraryInfo();
        for (const auto& library : libraryInfo.custom)
            libraries[library->storedFilename()] = textOf(*library->wrapper()->regularFileContents());
        // An element without properties has neither schema nor catalogue.
        json groups = nullptr;
        // Null and an empty array mean different things: null for no propertyInfo in the wrapper,
        // an empty array for a propertyInfo that yields no groups. The element's wrapper may be
        // null and is tested first.
        if (element->wrapper() && TNZelvoExtensions::contains(*element->wrapper()->wrapper(), "propertyInfo")) {
            groups = json::array();
            for (const auto& group : element->propertyGroups())
                groups.push_back(group->title());
        }
        // The same distinction as for the groups: null without a catalogue, an empty array for one
        // without entries.
        json catalogue = nullptr;
        if (auto catalogueRecord = element->mcpCuratedCatalog()) {
            catalogue = json::array();
            for (const auto& entry : catalogueRecord->entries)
                catalogue.push_back(entry.alias);
        }
        json collections = json::array();
        for (const auto& collection : element->collections())
            collections.push_back(collection->identifier());
        // Each inner pair starts with a string, which is why the JSON library builds an object
        // from the list and not an array of arrays.
        summary["elements"][identifier] = {
            { "title", element->title() },
            { "templates", templates },
            { "assets", assets },
            { "libraries", libraries },
            { "propertyGroups", groups },
            { "defaultValues", parsed(Platform::JSONEncoder().encodeToString(element->defaultValues()->dangerouslyGetValues())) },
            { "catalogue", catalogue },
            { "collections", collections },
            { "hooks", element->hooks() ? json(*element->hooks()) : json(nullptr) },
        };
    }
    summary["themes"] = json::object();
    // The icon is represented by its byte count alone. Theme data and icon are both dereferenced,
    // so each theme record must have them.
    for (const auto& [identifier, theme] : pack.themeRecords())
        summary["themes"][identifier] = { { "title", theme->title() }, { "themeData", textOf(*theme->themeData()) }, { "icon", theme->iconWrapper->regularFileContents()->size() } };
    summary["sharedAssets"] = json::object();
    for (const auto& asset : pack.sharedAssets())
        summary["sharedAssets"][asset->filename()] = textOf(*asset->wrapper()->regularFileContents());
    summary["sharedTemplates"] = json::object();
    for (const auto& [name, record] : pack.sharedTemplateRecords())
        summary["sharedTemplates"][name] = parsed(Platform::JSONEncoder().encodeToString(*record->compiledTemplate()));
    summary["prefabTemplates"] = json::object();
    if (auto root = pack.rootPrefabNode()) {
        // allNodes gives the nodes of the whole tree; those without an item have no content to
        // fetch and are passed over.
        for (const auto& node : root->allNodes()) {
            if (node->item)
                summary["prefabTemplates"][node->item->itemIdentifier] = textOf(pack.genericItemContent(node->item->itemIdentifier, TNZelvoExtensions::TNGenericItem::Kind::prefab).data);
        }
    }
    summary["projects"] = json::object();
    // Projects are compared by size after opening, under their title. The size is that of the
    // decrypted content where decryption succeeds, so sealed and plain storage can give the same
    // number.
    if (auto projects = pack.projectFiles()) {
        for (const auto& project : projects->projects)
            if (project.projectWrapper)
                summary["projects"][project.title] = openedOrPlain(*project.projectWrapper->regularFileContents(), pack.encryptionKey()).size();
    }
    summary["descriptions"] = pack.templateDescriptions() ? json(textOf(*pack.templateDescriptions())) : json(nullptr);
    return summary;
}

// Works on its own copy, so the caller's summary stays as it was. The loops assign through
// references into that copy. Only templates are rewritten, because summaryOf has already put its
// own through the same encoder.
inline json peerSummaryNormalised(json summary)
{
    for (auto& [identifier, element] : summary["elements"].items()) {
        for (auto& [name, il] : element["templates"].items())
            il = normalisedIL(il);
    }
    for (auto& [name, il] : summary["sharedTemplates"].items())
        il = normalisedIL(il);
    return summary;
}

}
