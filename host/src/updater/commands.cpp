/*
 * Exposes the updater's check and install as page commands, turning a failed result into the
 * command's error. The handlers hold the updater by reference, so it must outlive them.
 */
#include "updater/commands.hpp"

#include "core/command_list.hpp"

namespace orvane {

void register_updater(CommandTable& table, updater::DesktopUpdater& updater) {
  define_command<"desktop_update_check">(table, [&updater](const std::string& manifest_url) -> Answer {
    auto answer = updater.check(manifest_url);
    if (!answer) return make_error(answer.error());
    return std::move(answer).value();
  });
  define_command<"desktop_update_install">(table, [&updater](const std::shared_ptr<Channel>& channel) -> Answer {
    // Capturing the channel by reference works because install calls this sink only before it
    // returns.
    auto answer = updater.install([&channel](const Json& message) { channel->send(message); });
    if (!answer) return make_error(answer.error());
    return std::move(answer).value();
  });
}

}  // namespace orvane
