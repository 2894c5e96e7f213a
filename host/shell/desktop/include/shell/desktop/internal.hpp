#pragma once
// Private to the desktop files of the shell.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include <glib-object.h>

#include "core/result.hpp"

namespace orvane::shell::desktop {

// Owns one reference to a GObject whose library declares no g_autoptr clean-up (libnotify,
// libayatana-appindicator); the reference is dropped when the pointer goes.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Writes `bytes` to a temporary file beside `target` and renames it over `target`.
Status write_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace orvane::shell::desktop

// Generated from tray_icon.png at configure time.
extern const unsigned char kTrayIconPng[];
extern const std::size_t kTrayIconPngSize;
