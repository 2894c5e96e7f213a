#!/usr/bin/env bash
# Makes the stand-in's animated demo stickers: a bouncing ball in three containers (animated PNG, GIF,
# animated WebP), 8 frames of 96 x 96 drawn by the project as SVG, rasterised with rsvg-convert (Debian
# librsvg2-bin) and joined with ImageMagick (Debian imagemagick; the animated PNG by apng.mjs). The output is committed under
# standin/fixtures/stickers/; run this only to change the pictures.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/standin/fixtures/stickers"
im=/usr/bin/convert
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }
[ -x "$im" ] || { echo "ImageMagick's convert is missing (imagemagick)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

frame() { # index hue
  local i=$1 hue=$2
  local y=$(( 30 + (i < 4 ? i : 8 - i) * 9 ))
  cat > "$work/f$i.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
  <rect x="4" y="4" width="88" height="88" rx="22" fill="hsl($hue, 80%, 92%)"/>
  <ellipse cx="48" cy="84" rx="$(( 14 + (i < 4 ? i : 8 - i) * 2 ))" ry="4" fill="rgba(0,0,0,0.18)"/>
  <circle cx="48" cy="$y" r="20" fill="hsl($hue, 75%, 55%)"/>
  <circle cx="41" cy="$(( y - 4 ))" r="3" fill="#222"/>
  <circle cx="55" cy="$(( y - 4 ))" r="3" fill="#222"/>
  <path d="M40 $(( y + 6 )) Q48 $(( y + 13 )) 56 $(( y + 6 ))" stroke="#222" stroke-width="3" fill="none" stroke-linecap="round"/>
</svg>
SVG
  rsvg-convert -w 96 -h 96 -f png -o "$work/f$i.png" "$work/f$i.svg"
}

make_set() { # name hue
  local name=$1 hue=$2
  for i in 0 1 2 3 4 5 6 7; do frame "$i" "$hue"; done
  frames=("$work"/f{0..7}.png)
  "$im" -delay 10 -loop 0 -dispose background "${frames[@]}" "$out/$name.gif"
  "$im" -delay 10 -loop 0 "${frames[@]}" -define webp:lossless=true "$out/$name.webp"
  node "$root/tools/standin-stickers/apng.mjs" "$out/$name.png" 100 "${frames[@]}"
  cp "$work/f0.png" "$out/$name-still.png"
}

make_set bounce-orange 28
make_set bounce-blue 210
ls -l "$out"
