# Writes a C++ source that holds the runtime configuration payload read from PAYLOAD_FILE (none: an
# empty payload). Run at build time, so a payload produced during the build is picked up.
set(payload "")
if(PAYLOAD_FILE)
  if(NOT EXISTS "${PAYLOAD_FILE}")
    message(FATAL_ERROR "runtime configuration payload file not found: ${PAYLOAD_FILE}")
  endif()
  file(READ "${PAYLOAD_FILE}" payload)
  string(STRIP "${payload}" payload)
endif()
# Every byte goes in as a hex escape followed by an empty literal (so the next byte cannot extend the
# escape): no character of the payload can end the literal early.
string(HEX "${payload}" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1\"\"" escaped "${hex}")
file(WRITE "${OUTPUT}.tmp" "// Generated at build time; do not edit.\n#include \"commands/builtin.hpp\"\n\nnamespace orvane::commands {\n\nstd::string_view runtime_config_payload() {\n  static constexpr char payload[] = \"${escaped}\";\n  return {payload, sizeof(payload) - 1};\n}\n\n}  // namespace orvane::commands\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
