/*
 * Wraps the generated asset data in one shared AssetTable, built on first call.
 */
#include "config/assets.hpp"

namespace orvane::config {

namespace generated {
extern const AssetTableData embedded_asset_table;
}

const AssetTable& embedded_assets() {
  static const AssetTable table(generated::embedded_asset_table);
  return table;
}

}  // namespace orvane::config
