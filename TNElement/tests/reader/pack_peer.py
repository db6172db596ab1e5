#!/usr/bin/python3
"""An independent writer and reader of pack packages ("zelvopack" folders), for cross-checking.

    pack_peer.py write <package> sealed|plain <il-file>   the key (64 hex digits) on standard input
    pack_peer.py read <package>                           the key on standard input; a JSON summary out
    pack_peer.py seed <package> <file> plain|sealed       the key on standard input; a seed of the pack
                                                          reader's fuzz target (children opened, one mode
                                                          byte, then path NUL length(2) bytes per file)
    pack_peer.py opens <package>                          the key on standard input; a JSON object from
                                                          every file's path to true when it opens sealed
    pack_peer.py testzip <package> <path>                 the key on standard input; opens the file (when
                                                          sealed) and tests it as a ZIP archive

Sealed children are AES-256-GCM envelopes: a random 12-byte nonce, the ciphertext, the 16-byte tag.
Readers take every sealed child sealed or plain.
"""

import base64
import io
import json
import os
import struct
import sys
import zipfile
import zlib

from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def seal(key, data):
    nonce = os.urandom(12)
    return nonce + AESGCM(key).encrypt(nonce, data, None)


def open_child(key, data):
    try:
        return AESGCM(key).decrypt(data[:12], data[12:], None)
    except Exception:
        return data


def png_pixel():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\x00\x00\x00\xff\xff")) + chunk(b"IEND", b"")


def pretty(value):
    return json.dumps(value, indent=2).encode()


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write(package, sealed, il_path, key):
    def child(path, data, always=False):
        write_file(os.path.join(package, path), seal(key, data) if (sealed or always) else data)

    def plain(path, data):
        write_file(os.path.join(package, path), data)

    for folder in ["components", "componentTemplates", "componentAssets", "libraries", "themes", "templates", "resources", "projects"]:
        os.makedirs(os.path.join(package, folder), exist_ok=True)
    il = open(il_path, "rb").read()

    element = {
        "identifier": "card", "title": "Card", "subTitle": "A card", "group": "Basics", "tags": ["box"],
        "javascriptClosure": True, "requiresPhp": False, "requiresPhpBuffer": False, "requiresPhpSession": False,
        "childOf": [], "deprecated": False, "hidden": False, "defaultDisplayMode": "hiddenInEditor",
    }
    card = "components/card/"
    child(card + "templateInfo", pretty({"templates": [
        {"filename": "card", "type": "html", "scope": "each", "containers": []},
        {"filename": "style", "type": "css", "scope": "page", "containers": []}]}))
    child(card + "templates/card.tnil", il)
    child(card + "templates/style.tnil", b'{"converter": {"version": "1"}, "segments": [{"text": "p { color: red }"}]}')
    child(card + "assetsInfo", pretty({"assets": [{"filename": "card.css", "mimeType": "text/css", "siteAsset": False}]}))
    plain(card + "assets/card.css", b".card { margin: 0 }")
    child(card + "libraryInfo", pretty({"custom": [{"name": "Slider", "filename": "js/slider.js", "scope": "page", "type": "js", "closure": True}],
                                        "standard": [{"libraryName": "fontawesome"}]}))
    plain(card + "libraries/slider.js", b"window.slider = 1;")
    title = base64.b64encode(json.dumps({"S": "Hi"}).encode()).decode()
    child(card + "collectionsInfo", pretty({"collections": [{"_identifier": "rows", "_title": "Rows", "_groups": [], "_defaultItems": [{"title": title}]}]}))
    child(card + "propertyInfo", pretty({"groups": [{"title": "Style", "icon": "paintbrush", "properties": [
        {"identifier": "P1", "title": "Colour", "propertyName": "color", "responsive": False, "kind": "themeColor", "themeColor": {"propertyName": "color"}}]}]}))
    child(card + "aiPropertyInfo", pretty({"entries": [{"alias": "colour", "canonical": "color", "domain": "themeColor"}]}))
    child(card + "defaultValues", pretty({"values": {"color": {"S": "red"}, "size": {"I": 3}}}))
    child(card + "hooks.js", "export function onRender() { return 'é'; }".encode())
    os.makedirs(os.path.join(package, card, "collections"), exist_ok=True)

    child("themes/ocean/themeData", pretty({"name": "Ocean", "colors": [1, 2]}))
    plain("themes/ocean/icon.png", png_pixel())
    plain("componentAssets/site.css", b"body { margin: 0 }")
    child("componentTemplates/footer.tnil", b'{"converter": {"version": "1"}, "segments": [{"text": "<footer></footer>"}]}')

    child("templates/hero/template", pretty({"nodes": ["hero"]}))
    child("templates/hero/preview.png", b"not really a picture")
    child("templateInfo", pretty({"identifier": "R", "kind": {"folder": {}}, "title": "Prefabs", "expanded": True, "children": [
        {"identifier": "H", "kind": {"item": {}}, "title": "Hero", "expanded": True, "children": [],
         "item": {"id": "I", "itemIdentifier": "hero", "kind": "prefab"}}], "item": None}), always=True)

    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("Shop.zelvo/index.json", '{"pages": []}')
    child("projects/Shop.zip", archive.getvalue())
    plain("projects/shop.png", b"thumbnail")
    child("projectsInfo", pretty({"projects": [{"filename": "Shop.zip", "title": "Shop", "description": "A shop", "thumbnail": "shop.png"}]}))
    child("template-descriptions.json", pretty({"hero": "A large heading"}))

    child("packInfo", pretty({
        "identifier": "com.example.peer", "author": "Peer", "version": 3, "build": 11,
        "components": [element],
        "assets": [{"filename": "site.css", "mimeType": "text/css"}],
        "templates": [{"filename": "footer", "type": "html", "scope": "bodyEnd"}],
        "themes": [{"identifier": "ocean", "title": "Ocean", "tags": [], "googleFontNames": ["Inter"], "deprecated": False, "tailwindVersion": "v4"}],
        "groups": {"basics": {"title": "Basics", "elementIdentifiers": ["card"]}},
        "features": ["tailwind"],
    }))


def read(package, key):
    def raw(path):
        with open(os.path.join(package, path), "rb") as f:
            return f.read()

    def opened(path):
        return open_child(key, raw(path))

    def record(path):
        return json.loads(opened(path))

    def exists(path):
        return os.path.exists(os.path.join(package, path))

    info = record("packInfo")
    summary = {"identifier": info["identifier"], "author": info["author"], "version": info["version"], "build": info["build"], "elements": {}}
    for element in info["components"]:
        identifier = element["identifier"]
        folder = "components/" + identifier + "/"
        templates = record(folder + "templateInfo")["templates"]
        libraries = record(folder + "libraryInfo")
        summary["elements"][identifier] = {
            "title": element["title"],
            "templates": {t["filename"]: json.loads(opened(folder + "templates/" + t["filename"] + ".tnil")) for t in templates},
            "assets": {a["filename"]: raw(folder + "assets/" + a["filename"]).decode() for a in record(folder + "assetsInfo")["assets"]},
            "libraries": {os.path.basename(l["filename"]): raw(folder + "libraries/" + os.path.basename(l["filename"])).decode() for l in libraries["custom"]},
            "propertyGroups": [g["title"] for g in record(folder + "propertyInfo")["groups"]] if exists(folder + "propertyInfo") else None,
            "defaultValues": record(folder + "defaultValues")["values"],
            "catalogue": [e["alias"] for e in record(folder + "aiPropertyInfo")["entries"]] if exists(folder + "aiPropertyInfo") else None,
            "collections": [c["_identifier"] for c in record(folder + "collectionsInfo")["collections"]],
            "hooks": opened(folder + "hooks.js").decode() if exists(folder + "hooks.js") else None,
        }
    summary["themes"] = {t["identifier"]: {"title": t["title"], "themeData": opened("themes/" + t["identifier"] + "/themeData").decode(),
                                          "icon": len(raw("themes/" + t["identifier"] + "/icon.png"))} for t in info["themes"]}
    summary["sharedAssets"] = {a["filename"]: raw("componentAssets/" + a["filename"]).decode() for a in info["assets"]}
    summary["sharedTemplates"] = {t["filename"]: json.loads(opened("componentTemplates/" + t["filename"] + ".tnil")) for t in info["templates"]}

    def items(node):
        found = [node["item"]["itemIdentifier"]] if node.get("item") else []
        for child in node.get("children", []):
            found += items(child)
        return found

    tree = json.loads(opened("templateInfo")) if os.path.exists(os.path.join(package, "templateInfo")) else None
    prefabs = items(tree) if tree else []
    summary["prefabTemplates"] = {p: opened("templates/" + p + "/template").decode() for p in prefabs}
    projects = record("projectsInfo")["projects"] if os.path.exists(os.path.join(package, "projectsInfo")) else []
    summary["projects"] = {p["title"]: len(opened("projects/" + p["filename"])) for p in projects if exists("projects/" + p["filename"])}
    descriptions = os.path.join(package, "template-descriptions.json")
    summary["descriptions"] = opened("template-descriptions.json").decode() if os.path.exists(descriptions) else None
    return summary


def seed(package, out, sealed, key):
    entries = bytearray([1 if sealed else 0])
    for folder, _, files in sorted(os.walk(package)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            data = open(path, "rb").read()
            relative = os.path.relpath(path, package)
            # Opened: in sealed mode the target seals every file again with its own key.
            data = open_child(key, data)
            data = data[:65535]
            entries += relative.encode() + b"\0" + len(data).to_bytes(2, "big") + data
    with open(out, "wb") as f:
        f.write(entries)


def opens(package, key):
    result = {}
    for folder, _, files in os.walk(package):
        for name in files:
            path = os.path.join(folder, name)
            data = open(path, "rb").read()
            try:
                AESGCM(key).decrypt(data[:12], data[12:], None)
                result[os.path.relpath(path, package)] = True
            except Exception:
                result[os.path.relpath(path, package)] = False
    return result


def testzip(package, path, key):
    data = open_child(key, open(os.path.join(package, path), "rb").read())
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        bad = archive.testzip()
        names = archive.namelist()
    if bad is not None:
        sys.exit("damaged entry " + bad)
    json.dump(sorted(names), sys.stdout)


def main():
    key = bytes.fromhex(sys.stdin.read().strip())
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3] == "sealed", sys.argv[4], key)
    elif sys.argv[1] == "read":
        json.dump(read(sys.argv[2], key), sys.stdout, indent=1, sort_keys=True)
    elif sys.argv[1] == "opens":
        json.dump(opens(sys.argv[2], key), sys.stdout, indent=1, sort_keys=True)
    elif sys.argv[1] == "testzip":
        testzip(sys.argv[2], sys.argv[3], key)
    elif sys.argv[1] == "seed":
        seed(sys.argv[2], sys.argv[3], sys.argv[4] == "sealed", key)
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
