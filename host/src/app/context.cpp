/*
 * Assembles the shell's context from the app configuration: identity, capabilities, asset lookup
 * and content policy. The policy comes last because it is computed from the inline script hashes
 * of the embedded assets and the page origins of this run.
 */
#include "app/context.hpp"

#include "config/app_config.hpp"
#include "config/assets.hpp"
#include "run_config.hpp"
#include "shell/content_policy.hpp"

namespace orvane::app {

shell::Context build_context() {
  const config::DesktopAppConfig& cfg = config::app_config();
  shell::Context context;
  context.info = {cfg.product_name, cfg.version, cfg.identifier};
  context.capabilities = shell::CapabilitySet::standard();
  // Captures nothing, so it stays usable after `build_context` returns; a path without an asset
  // gives nullopt, and a found asset's bytes are moved out.
  context.assets = [](std::string_view request_path) -> std::optional<shell::ServedAsset> {
    auto asset = config::resolve_asset(request_path);
    if (!asset) return std::nullopt;
    return shell::ServedAsset{std::move(asset->bytes), std::move(asset->mime_type)};
  };
  shell::PagePolicySources sources;
  for (auto hash : config::embedded_assets().inline_script_hashes()) sources.inline_script_hashes.emplace_back(hash);
  config::PageOrigins origins = page_origins_for_run();
  sources.platform_origins = std::move(origins.platform);
  sources.chat_origins = std::move(origins.chat);
  sources.weather_origins = std::move(origins.weather);
  sources.frame_origins = std::move(origins.frame);
  context.content_policy = shell::content_security_policy(sources);
  return context;
}

}  // namespace orvane::app
