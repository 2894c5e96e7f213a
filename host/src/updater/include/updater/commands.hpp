#pragma once

#include "core/command.hpp"
#include "updater/desktop_updater.hpp"

namespace orvane {

// `desktop_update_check {manifestUrl}` and `desktop_update_install {onEvent}`, both tasks.
void register_updater(CommandTable& table, updater::DesktopUpdater& updater);

}  // namespace orvane
