# Writes a C++ source with the origins the app's pages may reach, read from ORIGINS_FILE (lines
# "platform <origin>", "chat <origin>", "weather <origin>" and "frame <origin>", made by tools/runtime-config/encode.ts; none: no origins).
# Run at build time, so a file made during the build is picked up.
set(platform "")
set(chat "")
set(weather "")
set(frame "")
if(ORIGINS_FILE)
  if(NOT EXISTS "${ORIGINS_FILE}")
    message(FATAL_ERROR "page origins file not found: ${ORIGINS_FILE}")
  endif()
  file(STRINGS "${ORIGINS_FILE}" lines)
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    # Only plain origins get in: nothing in the file can add a directive to the policy.
    if(NOT line MATCHES "^(platform|chat|weather|frame) ((https?|wss?)://[]A-Za-z0-9.*:[-]+)$")
      message(FATAL_ERROR "page origins file ${ORIGINS_FILE}: unexpected line: ${line}")
    endif()
    string(APPEND ${CMAKE_MATCH_1} "    \"${CMAKE_MATCH_2}\",\n")
  endforeach()
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated at build time; do not edit.
#include \"config/page_origins.hpp\"

namespace orvane::config {

PageOrigins page_origins() {
  return PageOrigins{
      {
${platform}      },
      {
${chat}      },
      {
${weather}      },
      {
${frame}      },
  };
}

}  // namespace orvane::config
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
