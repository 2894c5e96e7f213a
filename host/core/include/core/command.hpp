#pragma once
// The program's own command table: names the page invokes, how their arguments are read, and
// whether a body runs in place (on the main thread, inside the event loop) or as a task (on a
// worker thread, answered later through the main loop).
//
// The program's own commands join the table through the one command list (core/command_list.hpp),
// which reads every argument, in the order of the declared parameters, through `CommandArgs` before
// the body runs; the first bad argument throws `ArgsError`, which the table turns into the
// invalid-args answer. Plug-in commands ("plugin:<name>|<command>") are defined on a table of their
// own with `CommandTable::define` and read their arguments themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace orvane {

using Json = nlohmann::json;

enum class Runs { InPlace, Task };

// Thrown by CommandArgs; carries the whole invalid-args text shown to the page.
class ArgsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by `reject_argument`: an argument of the right type whose content a body cannot read (a
// field of a record). The table answers it like ArgsError, naming the command.
class ArgumentRejected : public std::runtime_error {
 public:
  ArgumentRejected(std::string key, const std::string& reason) : std::runtime_error(reason), m_key(std::move(key)) {}
  const std::string& key() const { return m_key; }

 private:
  std::string m_key;
};

// Refuses the argument `key`: "invalid args `{key}` for command `{name}`: {reason}".
[[noreturn]] inline void reject_argument(std::string_view key, const std::string& reason) {
  throw ArgumentRejected(std::string(key), reason);
}

// The JSON reader's description of a value of the wrong type, e.g.
// "invalid type: floating point `3.5`, expected u32"; readers of records inside arguments use it too.
std::string invalid_type(const Json& value, std::string_view expected);

// A page-side channel (the updater streams its progress through one). Sending is thread-safe.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(const Json& message) = 0;
};

// Reads one invocation's JSON arguments. The error texts are:
//   "invalid args `{key}` for command `{name}`: command {name} missing required key {key}"
//   "invalid args `{key}` for command `{name}`: {the JSON reader's description}"
class CommandArgs {
 public:
  CommandArgs(std::string_view command, const Json& args);

  std::string string(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;                        // refuses fractions and values outside int64
  std::optional<std::string> optional_string(std::string_view key) const;  // absent or null -> nullopt
  std::optional<bool> optional_boolean(std::string_view key) const;
  const Json& record(std::string_view key) const;  // an object, or an array of the fields in order; the body reads it
  // A page channel handle {"__channel__": id}; needs a channel factory from the shell.
  std::shared_ptr<Channel> channel(std::string_view key) const;

  std::string_view command() const { return m_command; }

  // Set by the shell before a body runs; turns a page channel handle into a Channel.
  using ChannelFactory = std::function<std::shared_ptr<Channel>(const Json& handle)>;
  void set_channel_factory(ChannelFactory factory) { m_channel_factory = std::move(factory); }

 private:
  const Json& require(std::string_view key) const;
  const Json* find_optional(std::string_view key) const;  // nullptr for absent or null
  [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

  std::string m_command;
  const Json& m_args;
  ChannelFactory m_channel_factory;
};

// What a body sees of its invocation.
struct Invocation {
  CommandArgs& args;
  std::string window_label;  // the calling window, supplied by the shell
};

using Answer = Result<Json>;  // Json(nullptr) for "null"
using CommandBody = std::function<Answer(Invocation&)>;

// Posts an answer back to the page; may be called from any thread.
using Reply = std::function<void(Answer)>;

class CommandTable {
 public:
  // Defines a command. Names are compared byte for byte; a name is defined once (a second definition
  // throws std::logic_error, so two areas cannot silently claim one command).
  void define(std::string name, Runs runs, CommandBody body);

  // Dispatches one invocation. Answers "Command {name} not found" for an unknown name. In-place
  // bodies answer before this returns; task bodies are handed to `run_task` and answer later.
  // Every exception of a body becomes an error answer; nothing escapes. Without a `run_task`, task
  // bodies run at once on the calling thread (tests, fuzzing).
  using TaskRunner = std::function<void(std::function<void()>)>;
  void dispatch(const std::string& name, Json args, std::string window_label, Reply reply, const TaskRunner& run_task,
                CommandArgs::ChannelFactory channels = {}) const;

  bool contains(std::string_view name) const;
  std::size_t size() const;
  std::optional<Runs> runs(std::string_view name) const;  // nullopt for an unknown name
  std::vector<std::string> names() const;                 // in no particular order

 private:
  struct Entry {
    Runs runs;
    CommandBody body;
  };
  struct Impl;
  std::shared_ptr<Impl> m_impl = make_impl();
  static std::shared_ptr<Impl> make_impl();
};

}  // namespace orvane
