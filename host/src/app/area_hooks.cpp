// Every area that plugs into the app adds its line here (see hooks.hpp).

#include "app/hooks.hpp"
#include "desktop/app_hooks.hpp"
#include "emoji_cache/app_hooks.hpp"
#include "link_preview/app_hooks.hpp"
#include "store/app_hooks.hpp"
#include "updater/app_hooks.hpp"

namespace orvane::app {

void install_area_hooks(AppHooks& hooks) {
  (void)hooks;
  install_updater_hooks(hooks);
  install_store_hooks(hooks);
  install_link_preview_hooks(hooks);
  install_emoji_cache_hooks(hooks);
  install_desktop_hooks(hooks);
}

}  // namespace orvane::app
