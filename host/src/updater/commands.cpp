#include "updater/commands.hpp"

namespace orvane {

void register_updater_commands(CommandTable& table, updater::DesktopUpdater& updater) {
  table.define("desktop_update_check", Runs::Task, [&updater](Invocation& call) -> Answer {
    std::string manifest_url = call.args.string("manifestUrl");
    auto answer = updater.check(manifest_url);
    if (!answer) return make_error(answer.error());
    return std::move(answer).value();
  });
  table.define("desktop_update_install", Runs::Task, [&updater](Invocation& call) -> Answer {
    std::shared_ptr<Channel> channel = call.args.channel("onEvent");
    auto answer = updater.install([&channel](const Json& message) { channel->send(message); });
    if (!answer) return make_error(answer.error());
    return std::move(answer).value();
  });
}

}  // namespace orvane
