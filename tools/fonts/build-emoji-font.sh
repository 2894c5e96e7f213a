#!/bin/sh
# Builds assets/fonts/NotoColorEmoji-base.woff2, the colour emoji face of the interface, and prints the
# unicode-range of its @font-face rule (ui/core/theme/fonts/emoji.css).
#
# Source: Debian's fonts-noto-color-emoji (Noto Color Emoji, SIL Open Font License 1.1). Kept: every
# single character shown as emoji by default, as PNG strikes; left out: the sequences (skin tones,
# families, flags), which the layout tables would bring in at three times the size. The face comes first
# in the font stacks, so its unicode-range is all that keeps text characters with the text faces. Needs Debian's python3-fonttools and python3-brotli (taken from their packages, not installed).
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
# Below U+1F000 only the characters shown as emoji by default (Emoji_Presentation): symbols such as
# the gender signs, the check mark or the arrows keep their text glyphs from the faces behind.
PRESENTATION = [(0x231A, 0x231B), (0x23E9, 0x23EC), (0x23F0, 0x23F0), (0x23F3, 0x23F3), (0x25FD, 0x25FE),
    (0x2614, 0x2615), (0x2648, 0x2653), (0x267F, 0x267F), (0x2693, 0x2693), (0x26A1, 0x26A1), (0x26AA, 0x26AB),
    (0x26BD, 0x26BE), (0x26C4, 0x26C5), (0x26CE, 0x26CE), (0x26D4, 0x26D4), (0x26EA, 0x26EA), (0x26F2, 0x26F3),
    (0x26F5, 0x26F5), (0x26FA, 0x26FA), (0x26FD, 0x26FD), (0x2705, 0x2705), (0x270A, 0x270B), (0x2728, 0x2728),
    (0x274C, 0x274C), (0x274E, 0x274E), (0x2753, 0x2755), (0x2757, 0x2757), (0x2795, 0x2797), (0x27B0, 0x27B0),
    (0x27BF, 0x27BF), (0x2B1B, 0x2B1C), (0x2B50, 0x2B50), (0x2B55, 0x2B55)]
def shown_as_emoji(c):
    return c >= 0x1F000 or any(a <= c <= b for a, b in PRESENTATION)
keep = [c for c in sorted(TTFont(sys.argv[1]).getBestCmap()) if shown_as_emoji(c)]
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
