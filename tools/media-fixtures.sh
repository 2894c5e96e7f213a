#!/usr/bin/env bash
# Makes the media files the stand-in serves under /standin-files/media/ and the video player's blank
# video, with Debian's ffmpeg (`apt-get install ffmpeg`). The output is committed; run this only to
# make the files again.
set -euo pipefail
cd "$(dirname "$0")/.."
out=standin/fixtures/media
mkdir -p "$out" assets/vendor/plyr
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# A picture (the stand-in's test card pattern) and the 8 x 8 snapshot that chat treats as missing.
ff -f lavfi -i "testsrc2=size=640x360:rate=1" -frames:v 1 -q:v 4 "$out/picture.jpg"
ff -f lavfi -i "color=c=0x334155:size=8x8:rate=1" -frames:v 1 "$out/snapshot-8x8.jpg"

# Two seconds of H.264 with sound, the movie box first (streamable).
ff -f lavfi -i "testsrc2=size=320x240:rate=15" -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 2 \
  -c:v libx264 -profile:v baseline -pix_fmt yuv420p -c:a aac -b:a 64k -movflags +faststart "$out/h264.mp4"

# Two seconds of H.265 tagged hvc1, the movie box after the media data (ffmpeg's default order).
ff -f lavfi -i "testsrc2=size=320x240:rate=15" -t 2 -c:v libx265 -x265-params log-level=error -pix_fmt yuv420p \
  -tag:v hvc1 "$out/h265.mp4"

# The player's blank video: one black frame.
ff -f lavfi -i "color=c=black:size=16x16:rate=1" -frames:v 1 -c:v libx264 -pix_fmt yuv420p -movflags +faststart assets/vendor/plyr/blank.mp4
