#!/usr/bin/env bash
# Makes the star-show clips the stand-in serves under /standin-files/media/: six short portrait H.264
# videos with a quiet tone, one landscape H.264 video, one H.265 video (tagged hvc1) for the fallback
# player, and a poster picture per clip. Every picture comes from ffmpeg's own generators (no footage),
# made with Debian's ffmpeg. The output is committed; run this only to make the files again.
set -euo pipefail
cd "$(dirname "$0")/.."
out=standin/fixtures/media
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# One generator per clip, each tinted differently so that a move to the next clip is plain to see.
sources=(
  "testsrc2=size=360x640:rate=24,hue=h=0"
  "mandelbrot=size=360x640:rate=24"
  "testsrc2=size=360x640:rate=24,hue=h=280:s=1.6"
  "cellauto=size=360x640:rate=24:rule=110"
  "smptehdbars=size=360x640:rate=24,hue=H=2*PI*t/3"
  "gradients=size=360x640:rate=24:speed=0.03"
)
tones=(392 440 494 523 587 659)
for i in "${!sources[@]}"; do
  n=$((i + 1))
  ff -f lavfi -i "${sources[$i]},format=yuv420p" -f lavfi -i "sine=frequency=${tones[$i]}:sample_rate=44100,volume=0.15" \
    -t 3 -c:v libx264 -profile:v main -preset veryfast -crf 30 -pix_fmt yuv420p -c:a aac -b:a 48k \
    -movflags +faststart "$out/starshow-$n.mp4"
  ff -ss 1 -i "$out/starshow-$n.mp4" -frames:v 1 -q:v 6 "$out/starshow-$n.jpg"
done

# A landscape clip: the feed contains it rather than cropping it.
ff -f lavfi -i "testsrc2=size=640x360:rate=24,hue=h=140,format=yuv420p" -f lavfi -i "sine=frequency=330:sample_rate=44100,volume=0.15" \
  -t 3 -c:v libx264 -profile:v main -preset veryfast -crf 30 -c:a aac -b:a 48k -movflags +faststart "$out/starshow-7.mp4"
ff -ss 1 -i "$out/starshow-7.mp4" -frames:v 1 -q:v 6 "$out/starshow-7.jpg"

# The H.265 clip for the fallback path.
ff -f lavfi -i "testsrc2=size=360x640:rate=24,hue=h=220,format=yuv420p" -t 3 -c:v libx265 -x265-params log-level=error \
  -crf 32 -pix_fmt yuv420p -tag:v hvc1 -movflags +faststart "$out/starshow-hevc.mp4"
ff -ss 1 -i "$out/starshow-hevc.mp4" -frames:v 1 -q:v 6 "$out/starshow-hevc.jpg"
