#pragma once

namespace orvane::app {

// Assembles, builds and runs the application; answers the process's exit status once the event loop
// has ended.
int run(int argc, char** argv);

}  // namespace orvane::app
