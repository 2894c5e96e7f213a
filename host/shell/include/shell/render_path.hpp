#pragma once
// How the web views draw. On a machine without a GPU the OpenGL that WebKit composites with is a
// software rasterizer, which spends several cores emulating a GPU; the engine's own CPU renderer
// draws the same frames with far less work (scrolling a long chat keeps its frame rate). A machine
// has a GPU when the kernel offers a DRM render node.

#include <filesystem>

namespace orvane::shell {

// Whether `dri` (normally /dev/dri) holds a render node ("renderD128", ...).
bool has_gpu_render_node(const std::filesystem::path& dri = "/dev/dri");

// Chooses the CPU renderer for the web processes when there is no render node, unless the user set
// WEBKIT_SKIA_ENABLE_CPU_RENDERING either way. Call before the first web view, while the process
// has one thread. Answers whether the CPU renderer is chosen.
bool prefer_cpu_rendering_without_gpu(const std::filesystem::path& dri = "/dev/dri");

// How a web view puts its layers together. Without a render node the compositor's OpenGL is the same
// software rasterizer: the home page at rest, whose banner fades every few seconds, costs a fifth of
// a core composited and a thirtieth drawn straight into the window, so such a machine draws directly.
enum class Compositing { Gpu, Direct };
Compositing compositing_for(const std::filesystem::path& dri = "/dev/dri");

// The engine's monitor of the machine's memory runs in the app process and reads the kernel's memory
// table every one to five seconds, a byte per read: most of what the app spends while its window is
// hidden. Each web process checks its own memory on a slower clock (the web context's pressure
// settings), and that is what the app relies on, so the monitor is switched off unless the user set
// WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR either way. Call before the first web view, while the process
// has one thread.
void leave_memory_checks_to_web_processes();

}  // namespace orvane::shell
