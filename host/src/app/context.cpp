#include "app/context.hpp"

#include "config/app_config.hpp"
#include "config/assets.hpp"

namespace orvane::app {

shell::Context build_context() {
  const config::DesktopAppConfig& cfg = config::app_config();
  shell::Context context;
  context.info = {cfg.product_name, cfg.version, cfg.identifier};
  context.capabilities = shell::CapabilitySet::standard();
  context.assets = [](std::string_view request_path) -> std::optional<shell::ServedAsset> {
    auto asset = config::resolve_asset(request_path);
    if (!asset) return std::nullopt;
    return shell::ServedAsset{std::move(asset->bytes), std::move(asset->mime_type)};
  };
  return context;
}

}  // namespace orvane::app
