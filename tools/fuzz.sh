#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for FUZZ_SECONDS (default 60). Any crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS=${FUZZ_SECONDS:-60}
OUT=${FUZZ_BUILD:-build-fuzz}
CXX_FUZZ=${CXX_FUZZ:-clang++}
command -v "$CXX_FUZZ" >/dev/null || { echo "fuzz: $CXX_FUZZ not found (apt-get install clang libclang-rt-14-dev)"; exit 1; }
mkdir -p "$OUT"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Wall -Wextra -Werror -Ihost/src -Ihost)

# The content target reads what other users send: sticker images, fetched pages, links, sticker
# meta records, addresses. It is built from the real parsers and the system's decoder libraries.
content_sources="host/tests/fuzz/content_fuzz.cpp
  host/services/emoji_cache/src/image_decode.cpp host/services/emoji_cache/src/png_encode.cpp
  host/services/emoji_cache/src/meta.cpp host/services/emoji_cache/src/files.cpp
  host/services/emoji_cache/src/naming.cpp host/services/emoji_cache/src/text.cpp
  host/services/link_preview/metadata.cpp host/services/link_preview/url.cpp host/services/link_preview/fetcher.cpp
  host/services/net/address_policy.cpp host/services/net/fetch.cpp"
content_libs="-Ihost/services -Ihost/services/emoji_cache/include
  $(pkg-config --cflags --libs libpng libjpeg libwebp libwebpdemux re2 libidn2 libcurl libcrypto) -lgif"

# name | sources | extra compiler and linker arguments
targets=(
  "command_fuzz|host/tests/fuzz/command_fuzz.cpp host/src/core/command.cpp host/src/commands/builtin.cpp"
  "bridge_fuzz|host/tests/fuzz/bridge_fuzz.cpp host/shell/bridge_protocol.cpp host/shell/capabilities.cpp host/src/core/command.cpp"
  "content_fuzz|${content_sources//$'\n'/ }|${content_libs//$'\n'/ }"
)

passed=0
failed=0
for entry in "${targets[@]}"; do
  IFS='|' read -r name source_list extra <<<"$entry"
  read -r -a sources <<<"$source_list"
  read -r -a extras <<<"${extra:-}"
  echo "fuzz: building $name"
  "$CXX_FUZZ" "${flags[@]}" "${sources[@]}" "${extras[@]}" -o "$OUT/$name"
  corpus="$OUT/$name.corpus"
  mkdir -p "$corpus"
  # A target's own seeds live in <name without _fuzz>_seeds; the bridge targets share seeds/.
  seeds="host/tests/fuzz/${name%_fuzz}_seeds"
  [[ -d "$seeds" ]] || seeds="host/tests/fuzz/seeds"
  echo "fuzz: running $name for ${FUZZ_SECONDS}s"
  if "$OUT/$name" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$OUT/$name-" -print_final_stats=1 "$corpus" "$seeds" >"$OUT/$name.log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$OUT/$name.log" || true
  else
    failed=$((failed + 1))
    tail -n 40 "$OUT/$name.log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
