#!/usr/bin/env python3
"""Writes a property info document with one property of each of the 24 kinds, from the key tables of the
packaged JSON, as an independent writer for the reader's tests. Dynamic values are in their tagged
persisted form. With "--kind-text information" the divider property's kind is replaced by that text."""

import json
import sys


def s(text):
    return {"S": text}


def prop(identifier, kind, payload_key, payload, **shared):
    p = {"identifier": identifier}
    for key in ("title", "propertyName"):
        if key in shared:
            p[key] = shared[key]
    p["responsive"] = shared.get("responsive", False)
    for key in ("format", "enable", "visible"):
        if key in shared:
            p[key] = shared[key]
    p["kind"] = kind
    p[payload_key] = payload
    return p


properties = [
    prop("P1", "buttons", "buttons", {"propertyName": "b", "buttons": [
        {"id": "B1", "propertyName": "bold", "falseValue": {"B": False}, "trueValue": s("on"), "value": {"I": 2},
         "fontAwesomeIcon": 61442, "subtitle": "Bold", "customProperty": "--b"}], "radio": True, "style": "checkbox"},
        title="Bold", propertyName="bold", responsive=True, enable={"property": "mode", "op": "!=", "round": False, "value": s("plain")}),
    prop("P2", "colors", "colors", {"propertyName": "c", "allowsOpacity": False, "prefix": s("bg"),
                                    "colors": [{"id": "C1", "propertyName": "fill", "subtitle": "Fill"}]}),
    prop("P3", "collection", "collection", {"identifier": "rows"}),
    prop("P4", "date", "date", {"propertyName": "when"}, title="Date"),
    prop("P5", "detail", "detail", {"propertyName": "more"}),
    prop("P6", "divider", "divider", {}),
    prop("P7", "heading", "heading", {}, title="Heading"),
    prop("P8", "info", "information", {}, title="Note", visible="layout == 'grid'"),
    prop("P9", "inputs", "inputs", {"propertyName": "t", "inputs": [
        {"id": "I1", "propertyName": "title", "subtitle": "Title", "property": "--t", "format": "t-{{value}}"}]}),
    prop("P10", "link", "link", {"propertyName": "href", "subtitle": "Link", "absoluteURL": True}),
    prop("P11", "multi", "multi", {"propertyName": "classes", "size": 6}, format="x-{{value}}"),
    prop("P12", "numbers", "numbers", {"propertyName": "n", "numbers": [
        {"id": "N1", "propertyName": "cols", "min": {"I": 1}, "max": s("12"), "round": True, "customProperty": "--c",
         "format": "grid-cols-{{value}}"}], "units": "cols"}),
    prop("P13", "resource", "resource", {"propertyName": "image", "types": ["image"], "accepts": "image/*", "excludes": "svg"}),
    prop("P14", "segmented", "segmented", {"propertyName": "align", "items": [
        {"icon": "align-left", "title": "Left", "value": s("left")}, {"icon": "align-right", "title": "Right", "value": s("right")}]},
        responsive=True, format="text-{{value}}"),
    prop("P15", "select", "select", {"propertyName": "size", "items": [{"title": "Two", "value": {"I": 2}}]}),
    prop("P16", "slider", "slider", {"propertyName": "gap", "min": {"I": 0}, "max": {"F": 1.5}, "round": {"B": True}, "ticks": {"I": 4},
                                     "units": s("px"), "snap": {"B": False}, "content": [{"value": "1", "title": "One"}]}),
    prop("P17", "themeColor", "themeColor", {"propertyName": "tint"}),
    prop("P18", "themeFont", "themeFont", {"propertyName": "font"}),
    prop("P19", "themeTextStyle", "themeTextStyle", {"propertyName": "style"}),
    prop("P20", "themeTypography", "themeTypography", {"propertyName": "prose"}),
    prop("P21", "themeSpacing", "themeSpacing", {"propertyName": "padding", "mode": "single", "allowNegative": True}),
    prop("P22", "themeShadow", "themeShadow", {"propertyName": "shadow", "mode": "drop"}),
    prop("P23", "themeBorderWidth", "themeBorderWidth", {"propertyName": "border"}),
    prop("P24", "themeBorderRadius", "themeBorderRadius", {"propertyName": "radius"}),
]

if len(sys.argv) == 3 and sys.argv[1] == "--kind-text":
    properties[5]["kind"] = sys.argv[2]

document = {"groups": [
    {"title": "Layout", "icon": "square", "properties": properties[:12]},
    {"title": "Theme", "icon": "paintbrush", "properties": properties[12:]},
    {"title": "Empty", "icon": "", "properties": []},
]}
print(json.dumps(document, separators=(",", ":"), ensure_ascii=False))
