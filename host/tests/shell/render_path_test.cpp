/*
 * Checks how a render node in a device folder, together with the user's own environment settings,
 * decides the way WebKit renders. Temporary folders with empty files as nodes take the place of
 * the real device folder, so results do not depend on the machine's graphics hardware. The
 * functions read and write process-wide environment variables, so the tests save the old values
 * first and put them back at the end.
 */
#include "shell/render_path.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace orvane::shell {
namespace {

constexpr const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Restores the variable as the test found it.
class RenderPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the pointer from getenv may go stale once the variable changes.
    // Clearing it afterwards makes each test start as if the user had chosen nothing.
    if (const char* value = std::getenv(kVariable)) saved = value;
    ::unsetenv(kVariable);
  }
  void TearDown() override {
    if (saved) {
      ::setenv(kVariable, saved->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }
  // Gives unset its own text, so a failed check tells it apart from an empty value.
  static std::string variable() {
    const char* value = std::getenv(kVariable);
    return value ? value : "(unset)";
  }
  std::optional<std::string> saved;
  test_support::TempDir dri;
};

TEST_F(RenderPathTest, RenderNodeMeansGpu) {
  // A folder that does not exist is an ordinary "no", the same as an empty one, and not an error.
  EXPECT_FALSE(has_gpu_render_node(dri / "missing"));
  EXPECT_FALSE(has_gpu_render_node(dri.path()));
  test_support::write_file(dri / "card0", "");
  EXPECT_FALSE(has_gpu_render_node(dri.path())) << "a display card alone renders nothing for us";
  test_support::write_file(dri / "renderD128", "");
  EXPECT_TRUE(has_gpu_render_node(dri.path()));
}

TEST_F(RenderPathTest, CpuRendererOnlyWithoutRenderNode) {
  // The result says whether CPU rendering is in force, and the call also sets the variable to "1"
  // when it makes that choice itself.
  EXPECT_TRUE(prefer_cpu_rendering_without_gpu(dri.path()));
  EXPECT_EQ(variable(), "1");

  ::unsetenv(kVariable);
  // The variable was cleared first because the "1" left by the earlier call would pass for the
  // user's choice and win over the render node.
  test_support::write_file(dri / "renderD128", "");
  EXPECT_FALSE(prefer_cpu_rendering_without_gpu(dri.path()));
  EXPECT_EQ(variable(), "(unset)");
}

TEST_F(RenderPathTest, UsersChoiceStands) {
  ::setenv(kVariable, "0", 1);
  // There is no render node here, so without the "0" the call would have chosen the CPU.
  EXPECT_FALSE(prefer_cpu_rendering_without_gpu(dri.path()));
  EXPECT_EQ(variable(), "0");

  ::setenv(kVariable, "1", 1);
  test_support::write_file(dri / "renderD128", "");
  EXPECT_TRUE(prefer_cpu_rendering_without_gpu(dri.path()));
  EXPECT_EQ(variable(), "1");
}

TEST_F(RenderPathTest, CompositesThroughTheGpuOnlyWithARenderNode) {
  struct Case {
    const char* what;
    std::vector<const char*> nodes;
    Compositing expected;
  };
  const Case cases[] = {
      {"no device folder", {}, Compositing::Direct},
      {"a display card without a render node", {"card0"}, Compositing::Direct},
      {"a render node", {"card0", "renderD128"}, Compositing::Gpu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that nodes written for one case cannot count in the next.
    test_support::TempDir folder;
    for (const char* node : c.nodes) test_support::write_file(folder / node, "");
    // With no nodes the path names a folder that was never created, which covers the missing
    // folder instead of an empty one.
    EXPECT_EQ(compositing_for(c.nodes.empty() ? folder / "missing" : folder.path()), c.expected);
  }
}

// Runs outside the fixture, which looks after a different variable, so it saves and restores this
// one itself.
TEST(EngineMemoryMonitor, SwitchedOffUnlessTheUserChose) {
  constexpr const char* kMonitor = "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR";
  std::optional<std::string> saved;
  if (const char* value = std::getenv(kMonitor)) saved = value;
  const std::optional<std::string> cases[] = {std::nullopt, "0", "1"};
  for (const auto& chosen : cases) {
    SCOPED_TRACE(chosen.value_or("(unset)"));
    if (chosen) {
      ::setenv(kMonitor, chosen->c_str(), 1);
    } else {
      ::unsetenv(kMonitor);
    }
    leave_memory_checks_to_web_processes();
    const char* now = std::getenv(kMonitor);
    // Unset must become "1", while a value already there, "0" included, must come through
    // untouched.
    EXPECT_EQ(now ? std::string(now) : "(unset)", chosen.value_or("1"));
  }
  if (saved) {
    ::setenv(kMonitor, saved->c_str(), 1);
  } else {
    ::unsetenv(kMonitor);
  }
}

}  // namespace
}  // namespace orvane::shell
