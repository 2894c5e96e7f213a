// The runtime configuration a development build takes from files named in the environment (the native
// runs' stand-in on a port chosen at run time): the payload as written, and origin lines that can only
// ever be plain origins.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/builtin.hpp"
#include "config/page_origins.hpp"
#include "run_config.hpp"
#include "test_support.hpp"

namespace orvane::app {
namespace {

// Sets an environment variable to a file holding `text` for one test, and unsets it afterwards.
class EnvFile {
 public:
  EnvFile(const char* variable, const std::string& text) : m_variable(variable) {
    test_support::write_file(m_dir.path() / "file", text);
    setenv(variable, (m_dir.path() / "file").c_str(), 1);
  }
  ~EnvFile() { unsetenv(m_variable); }
  EnvFile(const EnvFile&) = delete;
  EnvFile& operator=(const EnvFile&) = delete;

 private:
  const char* m_variable;
  test_support::TempDir m_dir;
};

TEST(RunConfig, WithoutTheVariablesTheBuiltInOnesApply) {
  unsetenv("ORVANE_TEST_RUNTIME_PAYLOAD");
  unsetenv("ORVANE_TEST_PAGE_ORIGINS");
  EXPECT_EQ(runtime_payload_for_run(), commands::runtime_config_payload());
  EXPECT_EQ(page_origins_for_run().platform, config::page_origins().platform);
}

TEST(RunConfig, TakesThePayloadOfTheNamedFileWithoutItsLineEnd) {
  EnvFile payload("ORVANE_TEST_RUNTIME_PAYLOAD", "aZ4Q-payload\n");
  EXPECT_EQ(runtime_payload_for_run(), "aZ4Q-payload");
}

TEST(RunConfig, ReadsEachKindOfOriginLine) {
  EnvFile origins("ORVANE_TEST_PAGE_ORIGINS",
                  "platform http://127.0.0.1:40123\nchat ws://127.0.0.1:40123\n\nweather http://127.0.0.1:40123\n"
                  "frame http://localhost:40123\nplatform https://[::1]:8443\n");
  config::PageOrigins read = page_origins_for_run();
  EXPECT_EQ(read.platform, (std::vector<std::string>{"http://127.0.0.1:40123", "https://[::1]:8443"}));
  EXPECT_EQ(read.chat, std::vector<std::string>{"ws://127.0.0.1:40123"});
  EXPECT_EQ(read.weather, std::vector<std::string>{"http://127.0.0.1:40123"});
  EXPECT_EQ(read.frame, std::vector<std::string>{"http://localhost:40123"});
}

// Nothing in the file reaches the policy but a plain origin: no second directive, no other scheme,
// no unknown kind, no bare kind.
TEST(RunConfig, RefusesALineThatIsNotAPlainOrigin) {
  for (const char* line : {"platform http://127.0.0.1:1; script-src 'unsafe-eval'", "platform javascript:alert(1)",
                           "platform http://a.example/path", "chat ws://a b", "script http://127.0.0.1:1", "platform",
                           "platform http://"}) {
    SCOPED_TRACE(line);
    EnvFile origins("ORVANE_TEST_PAGE_ORIGINS", std::string(line) + "\n");
    EXPECT_THROW(page_origins_for_run(), std::runtime_error);
  }
}

TEST(RunConfig, AFileThatCannotBeReadStopsTheStart) {
  setenv("ORVANE_TEST_RUNTIME_PAYLOAD", "/nonexistent/orvane/payload", 1);
  EXPECT_THROW(runtime_payload_for_run(), std::runtime_error);
  unsetenv("ORVANE_TEST_RUNTIME_PAYLOAD");
}

}  // namespace
}  // namespace orvane::app
