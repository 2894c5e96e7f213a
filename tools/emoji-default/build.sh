#!/usr/bin/env bash
# Rasterises the default emoji set of message texts to 72 x 72 PNG files and writes their index.
# The graphics are Twemoji (npm package @twemoji/svg, graphics licensed CC-BY 4.0); each id of the
# set is bound to one code point below, and the order of the list is the order of the picker.
#
#   tools/emoji-default/build.sh            # writes assets/emoji_default/72-72/
#
# Needs rsvg-convert (Debian librsvg2-bin). The output is committed; run this only to change the set.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
src="$root/node_modules/@twemoji/svg"
out="$root/assets/emoji_default/72-72"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
[ -d "$src" ] || { echo "npm package @twemoji/svg is missing (make deps)" >&2; exit 1; }

# id code-point
set_list=(
  001:1f600 002:1f603 003:1f604 004:1f601 005:1f606 006:1f605 007:1f602 008:1f923
  009:1f60a 010:1f607 011:1f642 012:1f643 013:1f609 014:1f60c 015:1f60d 016:1f970
  017:1f618 018:1f617 019:1f61a 020:1f60b 021:1f61b 022:1f61d 023:1f61c 024:1f92a
  025:1f928 026:1f9d0 027:1f913 028:1f60e 029:1f929 030:1f973 031:1f60f 032:1f612
  033:1f61e 034:1f614 035:1f61f 036:1f615 037:1f641 038:1f623 039:1f616 040:1f62b
  041:1f629 042:1f97a 043:1f622 044:1f62d 045:1f624 046:1f620 047:1f621 048:1f92c
  049:1f92f 050:1f633 051:1f975 052:1f976 053:1f631 054:1f628 055:1f630 056:1f625
  057:1f613 058:1f917 059:1f914 060:1f92d 061:1f92b 063:1f925 064:1f636 065:1f610
  066:1f611 067:1f62c 068:1f644 069:1f62f 070:1f626 071:1f627 072:1f62e 073:1f632
  074:1f971 075:1f634 076:1f924 077:1f62a 078:1f635 079:1f910 080:1f974 081:1f922
  082:1f92e 083:1f927 084:1f637 085:1f912 086:1f915 087:1f911 088:1f920 089:1f608
  090:1f44d 091:1f44f 092:1f64f 0061:2764
)

rm -rf "$out"
mkdir -p "$out"
index="["
first=1
for pair in "${set_list[@]}"; do
  id="${pair%%:*}"
  cp="${pair#*:}"
  svg="$src/$cp.svg"
  [ -f "$svg" ] || { echo "missing graphic $cp for $id" >&2; exit 1; }
  rsvg-convert -w 72 -h 72 -f png -o "$out/$id.png" "$svg"
  if [ $first -eq 1 ]; then first=0; else index+=","; fi
  index+="\"72-72/$id.png\""
done
index+="]"
printf '%s\n' "$index" > "$out/index.json"
echo "wrote ${#set_list[@]} emoji to $out"
