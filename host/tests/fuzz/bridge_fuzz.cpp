// libFuzzer target: the bridge's side of a page message. Whatever text a page posts, reading it,
// checking the command against the capability set and writing the reply must neither crash nor
// produce a reply the page cannot parse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/bridge_protocol.hpp"
#include "shell/capabilities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const shell::CapabilitySet capabilities = shell::CapabilitySet::standard();

  Result<shell::BridgeMessage> message = shell::parse_bridge_message(text);
  Answer answer = message.ok() ? Answer(message->args) : Answer(make_error(message.error()));
  if (message.ok()) {
    for (const char* label : {"main", "modal-settings", "modal-privacyAgreement"}) {
      (void)capabilities.check(label, shell::PageOrigin::Local, message->cmd);
    }
    (void)shell::resolve_page_url(message->cmd);
    (void)shell::event_dispatch_script(message->cmd, message->args, message->token);
    (void)capabilities.opener_allows(message->cmd);
    (void)capabilities.fs_allows(message->cmd, "/home/u/.cache/com.zarn.orvane.desktop");
  }
  Json reply = Json::parse(shell::encode_answer(answer), nullptr, false);
  if (reply.is_discarded() || !reply.contains("ok")) std::abort();
  return 0;
}
