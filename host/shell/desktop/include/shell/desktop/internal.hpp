#pragma once
// Private to the desktop files of the shell.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include <glib-object.h>

#include "core/result.hpp"
#include "shell/gobject_ptr.hpp"

namespace orvane::shell::desktop {

// Objects of libraries that declare no g_autoptr clean-up (libnotify, libayatana-appindicator) are held
// by the shell's owning pointer.
using shell::GObjectPtr;

// Writes `bytes` to a temporary file beside `target` and renames it over `target`.
Status write_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace orvane::shell::desktop

// Generated from tray_icon.png at configure time.
extern const unsigned char kTrayIconPng[];
extern const std::size_t kTrayIconPngSize;
