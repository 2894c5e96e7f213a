#!/usr/bin/env bash
# Makes the eight message sounds (assets/audio/msg_sound_<n>.wav, 2 and 3 as .mp3) and the 128-pixel
# notification icon of browser builds (assets/icons/128x128.png). The sounds are short chimes
# synthesised with sox (two or three plucked or sine notes with a quick fade), mp3 through lame; the
# icon is drawn as SVG here and rasterised with rsvg-convert. Output is committed; run again only to
# change them: tools/make-message-sounds.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
audio="$root/assets/audio"
icons="$root/assets/icons"
mkdir -p "$audio" "$icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# note <file> <seconds> <wave> <frequency>: one note with a soft attack and a decaying tail.
note() {
  sox -q -n -r 22050 -c 1 -b 16 "$1" synth "$2" "$3" "$4" fade q 0.004 "$2" "$(awk "BEGIN{print $2*0.8}")" vol 0.55
}

# chime <out.wav> <wave> <f1> <f2> [f3]: the notes one after another, slightly overlapping.
chime() {
  local out=$1 wave=$2
  shift 2
  local parts=() i=0
  for f in "$@"; do
    note "$work/n$i.wav" 0.22 "$wave" "$f"
    parts+=("$work/n$i.wav")
    i=$((i + 1))
  done
  sox -q "${parts[@]}" "$work/joined.wav" splice -q $(for ((k = 1; k < ${#parts[@]}; k++)); do printf '%s,0.04 ' "$(awk "BEGIN{print 0.22*$k-0.04*($k-1)}")"; done)
  sox -q "$work/joined.wav" -r 22050 -c 1 -b 16 "$out" reverb 20 50 40 gain -n -3
}

chime "$audio/msg_sound_1.wav" sine 880 1318.5
chime "$work/s2.wav" pluck 659.3 987.8
chime "$work/s3.wav" sine 1046.5 784 1046.5
chime "$audio/msg_sound_4.wav" triangle 523.3 659.3 784
chime "$audio/msg_sound_5.wav" pluck 1174.7 1568
chime "$audio/msg_sound_6.wav" sine 698.5 880 1046.5
chime "$audio/msg_sound_7.wav" triangle 987.8 740
chime "$audio/msg_sound_8.wav" sine 1318.5 1760
lame --quiet --noreplaygain -t -b 64 -m m "$work/s2.wav" "$audio/msg_sound_2.mp3"
lame --quiet --noreplaygain -t -b 64 -m m "$work/s3.wav" "$audio/msg_sound_3.mp3"

cat >"$work/icon.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#5b8def"/>
      <stop offset="1" stop-color="#2f54d6"/>
    </linearGradient>
  </defs>
  <rect x="4" y="4" width="120" height="120" rx="28" fill="url(#g)"/>
  <circle cx="64" cy="64" r="34" fill="none" stroke="#ffffff" stroke-width="12"/>
  <circle cx="88" cy="40" r="10" fill="#ffd166"/>
</svg>
SVG
rsvg-convert -w 128 -h 128 "$work/icon.svg" -o "$icons/128x128.png"
echo "made: $(ls "$audio" | tr '\n' ' ')icons/128x128.png"
