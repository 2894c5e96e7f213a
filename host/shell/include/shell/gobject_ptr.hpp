#pragma once
// An owning reference to a GObject (or any type with a ref/unref pair) for members and containers;
// locals use g_autoptr / g_autofree.

#include <glib-object.h>

#include <utility>

namespace orvane::shell {

template <class T, void (*Unref)(gpointer) = g_object_unref>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" answer).
  static GObjectPtr adopt(T* object) {
    GObjectPtr ptr;
    ptr.m_object = object;
    return ptr;
  }
  // Adds a reference of its own to an object someone else owns.
  static GObjectPtr retain(T* object) { return adopt(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.m_object, nullptr));
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  void reset(T* object = nullptr) {
    T* old = std::exchange(m_object, object);
    if (old) Unref(old);
  }
  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

inline void unref_main_loop(gpointer loop) { g_main_loop_unref(static_cast<GMainLoop*>(loop)); }
using MainLoopPtr = GObjectPtr<GMainLoop, unref_main_loop>;

}  // namespace orvane::shell
