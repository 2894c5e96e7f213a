#pragma once
// Managed shared state: one value per type, registered once and looked up by type from any handler,
// command body or thread. The registry only guards its own map; a value that several threads
// change carries its own lock (for example a struct holding a std::mutex).

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace orvane::shell {

class StateRegistry {
 public:
  // Registers `value` under its type. A type that is already registered keeps its first value and
  // the new one is dropped; the answer says whether this call registered it.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(m_mutex);
    return m_values.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <class T, class... Args>
  bool emplace(Args&&... args) {
    return manage(std::make_shared<T>(std::forward<Args>(args)...));
  }

  // The registered value of type T, or nullptr before it is registered.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(std::type_index(typeid(T)));
    if (it == m_values.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace orvane::shell
