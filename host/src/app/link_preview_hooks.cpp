
#include "app/hooks.hpp"
#include "link_preview/commands.hpp"

namespace orvane {

void app::install_link_preview_hooks(app::AppHooks& hooks) {
  hooks.commands.push_back([](CommandTable& table, app::AppEnv&) {
    // The service holds only settings; it lives for the whole process like the table.
    static link_preview::LinkPreviewService service;
    link_preview::register_link_preview(table, service);
  });
}

}  // namespace orvane
