#pragma once
// The origins the app's pages may reach, fixed when the program is built from its runtime
// configuration: the platform's API lines and the chat service. They go into the pages' content
// security policy.

#include <string>
#include <vector>

namespace orvane::config {

struct PageOrigins {
  std::vector<std::string> platform;  // "https://api.example.com", "http://127.0.0.1:18080"
  std::vector<std::string> chat;      // "wss://chat.example.com", "ws://127.0.0.1:18080"
};

PageOrigins page_origins();

}  // namespace orvane::config
