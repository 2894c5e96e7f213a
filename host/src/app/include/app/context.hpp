#pragma once
// The application context: configuration, capability set and the embedded interface. Pure data,
// built once on the start-up thread.

#include "shell/app.hpp"

namespace orvane::app {

shell::Context build_context();

}  // namespace orvane::app
