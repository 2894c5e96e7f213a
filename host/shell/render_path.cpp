/*
 * Looks for a "renderD" entry in a device directory to choose between GPU and CPU drawing, and
 * sets WebKit environment variables without replacing a value already there.
 */
#include "shell/render_path.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace orvane::shell {

namespace {
constexpr const char* kCpuRenderingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr const char* kMemoryMonitorVariable = "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR";
}

bool has_gpu_render_node(const std::filesystem::path& dri) {
  // A missing or unreadable directory sets the error, which ends the loop and counts as no GPU.
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

bool prefer_cpu_rendering_without_gpu(const std::filesystem::path& dri) {
  // A value already set wins, even on a machine without a GPU: "0" gives false there.
  if (const char* chosen = std::getenv(kCpuRenderingVariable)) return std::string(chosen) == "1";
  if (has_gpu_render_node(dri)) return false;
  ::setenv(kCpuRenderingVariable, "1", 0);
  return true;
}

Compositing compositing_for(const std::filesystem::path& dri) {
  return has_gpu_render_node(dri) ? Compositing::Gpu : Compositing::Direct;
}

void leave_memory_checks_to_web_processes() { ::setenv(kMemoryMonitorVariable, "1", 0); }

}  // namespace orvane::shell
