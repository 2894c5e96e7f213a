/*
 * Connects the link-preview service to the command table and turns its card into a JSON object,
 * passing a fetch error on as the command's error.
 */
#include "link_preview/commands.hpp"

#include "core/command_list.hpp"
#include "core/text.hpp"

#include <string>

namespace orvane::link_preview {

Json to_json(const UrlPreviewMeta& meta) {
  return Json{{"href", meta.href}, {"title", meta.title}, {"description", meta.description}, {"iconUrl", meta.icon_url}};
}

void register_link_preview(CommandTable& table, LinkPreviewService& service) {
  // The handler keeps only a reference to the service, so the service must outlive every call.
  define_command<"fetch_url_preview_meta">(table, [&service](const std::string& raw_url) -> Answer {
    const std::string url(text::trim(raw_url));
    Result<UrlPreviewMeta> meta = service.fetch(url);
    if (!meta) return make_error(meta.error());
    return to_json(*meta);
  });
}

}  // namespace orvane::link_preview
