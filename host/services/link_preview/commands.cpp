#include "link_preview/commands.hpp"

#include <string>

namespace orvane::link_preview {

Json to_json(const UrlPreviewMeta& meta) {
  return Json{{"href", meta.href}, {"title", meta.title}, {"description", meta.description}, {"iconUrl", meta.icon_url}};
}

void register_link_preview_commands(CommandTable& table, LinkPreviewService& service) {
  table.define("fetch_url_preview_meta", Runs::Task, [&service](Invocation& call) -> Answer {
    const std::string url(trim_unicode_whitespace(call.args.string("url")));
    Result<UrlPreviewMeta> meta = service.fetch(url);
    if (!meta) return make_error(meta.error());
    return to_json(*meta);
  });
}

}  // namespace orvane::link_preview
