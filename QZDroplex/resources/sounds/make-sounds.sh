#!/usr/bin/env bash
# Makes the game's sounds (AIFF-C, 16-bit mono, 22.05 kHz) with sox. Repeatable and undithered, so running
# it again gives the same files. Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
sox_make() { local out=$1; shift; sox -R -D -n -r 22050 -c 1 -b 16 -e signed-integer "$out" "$@"; }

# Rotation: a short high tick.
sox_make piece-land.aifc synth 0.05 square 1320 fade 0 0.05 0.04 gain -8
# Landing: a low square thump falling in pitch.
sox_make Retro_8bit_Game_093.aifc synth 0.14 square 330:110 fade 0 0.14 0.1 gain -6
# Completed row: a rising sweep with a short tail.
sox_make row-complete.aifc synth 0.35 square 523:1568 fade 0 0.35 0.15 gain -8
# The title's five notes: a plucked pentatonic run upwards.
notes=(C5 D5 E5 G5 A5)
for i in 1 2 3 4 5; do
  sox_make "Elastic_Note$i.aifc" synth 0.45 pluck "${notes[i - 1]}" fade 0 0.45 0.35 gain -4
done
