#pragma once
// The runtime configuration this run of the app uses: the payload `load_runtime_secret_payload`
// answers and the origins the pages' content security policy lets them reach. Both are built into
// the binary. A development build with test hooks also takes them from files named in the
// environment, so a native run can start its stand-in on whatever port is free:
//
//   ORVANE_TEST_RUNTIME_PAYLOAD=<file>  the payload text (tools/runtime-config/encode.ts --out)
//   ORVANE_TEST_PAGE_ORIGINS=<file>     the origin lines (tools/runtime-config/encode.ts --origins-out)
//
// A file that cannot be read, or an origin line that is not a plain origin, stops the start-up.

#include <string>

#include "config/page_origins.hpp"

namespace orvane::app {

std::string runtime_payload_for_run();
config::PageOrigins page_origins_for_run();

}  // namespace orvane::app
