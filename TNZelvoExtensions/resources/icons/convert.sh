#!/usr/bin/env bash
# Makes every PDF of this folder from its SVG source (rsvg-convert, from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for svg in *.svg; do
  rsvg-convert -f pdf -o "${svg%.svg}.pdf" "$svg"
done
