// libFuzzer target: JSON text from the page -> the command table. Every one of the 36 commands is
// defined with a body that reads its arguments exactly as the real body does and records them, so
// the fuzzer exercises name lookup and the conversion of every argument list without touching
// windows, files or the network.
//
// Input: a first byte below 0xF0 picks a command by index and the rest is its JSON argument text;
// otherwise the rest is a whole bridge message {"cmd": ..., "args": ...}.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/builtin.hpp"
#include "core/command.hpp"

namespace orvane::commands {
std::string_view runtime_config_payload() { return "0123456789abcdef"; }
}  // namespace orvane::commands

namespace {

using orvane::Answer;
using orvane::CommandTable;
using orvane::Invocation;
using orvane::Json;

class RecordingChannel final : public orvane::Channel {
 public:
  void send(const Json& message) override { m_last = message.dump(); }

 private:
  std::string m_last;
};

const CommandTable& table() {
  static const CommandTable t = [] {
    CommandTable built;
    for (const auto& spec : orvane::commands::command_specs()) {
      built.define(std::string(spec.name), spec.runs, [&spec](Invocation& call) -> Answer {
        Json read = orvane::commands::read_listed_args(spec, call.args);
        if (!read.is_object()) std::abort();
        return read;
      });
    }
    return built;
  }();
  return t;
}

void check_answer(const std::string& name, const Answer& answer) {
  if (answer.ok()) return;
  const std::string& error = answer.error();
  // Every refusal is one of the bridge's own texts.
  const bool not_found = error == "Command " + name + " not found";
  const bool invalid = error.rfind("invalid args `", 0) == 0 &&
                       error.find("` for command `" + name + "`: ") != std::string::npos;
  if (!not_found && !invalid) std::abort();
}

void dispatch(const std::string& name, Json args) {
  int answers = 0;
  auto channels = [](const Json& handle) -> std::shared_ptr<orvane::Channel> {
    if (handle.at("__channel__").get<std::int64_t>() % 2 == 0) return std::make_shared<RecordingChannel>();
    return nullptr;
  };
  table().dispatch(
      name, std::move(args), "main",
      [&](Answer answer) {
        ++answers;
        check_answer(name, answer);
      },
      [](std::function<void()> task) { task(); }, channels);
  if (answers != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& specs = orvane::commands::command_specs();
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return 0;

  if (data[0] < 0xF0) {
    dispatch(std::string(specs[data[0] % specs.size()].name), std::move(parsed));
    return 0;
  }
  // A whole message: the name must be a string; absent arguments read as no keys.
  if (!parsed.is_object()) return 0;
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return 0;
  auto args = parsed.find("args");
  dispatch(cmd->get<std::string>(), args == parsed.end() ? Json::object() : *args);
  return 0;
}
