#!/bin/sh
# Builds assets/fonts/NotoColorEmoji-base.woff2, the colour emoji face of the interface, and prints the
# unicode-range of its @font-face rule (ui/core/theme/fonts/emoji.css).
#
# Source: Debian's fonts-noto-color-emoji (Noto Color Emoji, SIL Open Font License 1.1). Kept: every
# single-character emoji above Latin-1 (digits, # and * stay with the text faces), as PNG strikes; left
# out: the sequences (skin tones, families, flags), which the layout tables would bring in at three times
# the size. Needs Debian's python3-fonttools and python3-brotli (taken from their packages, not installed).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download fonts-noto-color-emoji python3-fonttools python3-brotli >/dev/null 2>&1
for deb in ./*.deb; do dpkg-deb -x "$deb" x; done
export PYTHONPATH="$work/x/usr/lib/python3/dist-packages"
font=x/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
python3 - "$font" <<'PY'
import sys
from fontTools.ttLib import TTFont
skip = {0x200D, 0x20E3, 0xFE0F}
keep = [c for c in sorted(TTFont(sys.argv[1]).getBestCmap()) if c > 0xFF and c not in skip]
open('unicodes.txt', 'w').write(' '.join('U+%04X' % c for c in keep))
ranges, start, end = [], None, None
for c in keep:
    if start is not None and c == end + 1:
        end = c
        continue
    if start is not None:
        ranges.append((start, end))
    start = end = c
ranges.append((start, end))
print(','.join('U+%X' % a if a == b else 'U+%X-%X' % (a, b) for a, b in ranges))
PY
python3 -m fontTools.subset "$font" --unicodes-file=unicodes.txt --layout-features='' --flavor=woff2 --output-file="$root/assets/fonts/NotoColorEmoji-base.woff2"
