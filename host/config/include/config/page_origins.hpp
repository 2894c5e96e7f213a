#pragma once
// The origins the app's pages may reach, fixed when the program is built from its runtime
// configuration: the platform's API lines, the chat service, the weather widget service and the frames
// of web entries a development build serves from a second loopback name. They go into the pages'
// content security policy.

#include <string>
#include <vector>

namespace orvane::config {

struct PageOrigins {
  std::vector<std::string> platform;  // "https://api.example.com", "http://127.0.0.1:18080"
  std::vector<std::string> chat;      // "wss://chat.example.com", "ws://127.0.0.1:18080"
  std::vector<std::string> weather;   // "https://weather.example.com"
  std::vector<std::string> frame;     // "http://localhost:18080" (development builds)
};

PageOrigins page_origins();

}  // namespace orvane::config
