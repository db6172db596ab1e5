#!/usr/bin/env bash
# Makes the onboarding's media with ffmpeg: the intro video "Zelvo-intro.m4v" (H.264, 760 x 480, 9 s, no
# sound) and the background picture "zelvo-background.png". Bit-exact single-threaded encoding, so running it
# again gives the same files. Run from anywhere; writes beside this script. ("zelvo.svg", the logo, is drawn
# by hand.)
set -euo pipefail
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# Slowly turning colour gradients; the word mark fades in over the last three seconds.
ff -f lavfi -i "gradients=s=760x480:r=30:d=9:c0=0x1b2a6b:c1=0x3b8fd9:c2=0x27c4a8:c3=0x0d1230:n=4:speed=0.015:seed=7" \
  -vf "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:text=zelvo:fontsize=120:fontcolor=white:x=(w-tw)/2:y=(h-th)/2:alpha='clip((t-6)/3,0,1)'" \
  -c:v libx264 -preset medium -crf 30 -threads 1 -pix_fmt yuv420p -movflags +faststart -an \
  -fflags +bitexact -flags:v +bitexact -map_metadata -1 -f mp4 Zelvo-intro.m4v

# The background: one still of the same gradients, darker.
ff -f lavfi -i "gradients=s=760x480:d=1:c0=0x0d1230:c1=0x1b2a6b:c2=0x155e7a:n=3:seed=11" -frames:v 1 \
  -fflags +bitexact -flags:v +bitexact zelvo-background.png
