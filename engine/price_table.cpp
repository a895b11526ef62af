#include "engine/price_table.h"

namespace quarn::engine {

void prices_from_model(PriceTable& prices, const SymbolModel& model) {
  // Children sit below their parents in the node order, so one pass down
  // from the root hands every node its depth before its children need it.
  uint8_t depth[NODE_COUNT];
  depth[ROOT_NODE] = 0;
  for (int node = ROOT_NODE; node >= 0; --node) {
    const uint16_t child = model.node_child[node];
    const auto below = static_cast<uint8_t>(depth[node] + 1);
    if (child < NODE_COUNT) {
      depth[child] = below;
      depth[child + 1] = below;
    } else {
      prices.symbol_price[child - NODE_COUNT] = static_cast<uint16_t>(depth[node] * PRICE_UNIT);
    }
  }
}

}  // namespace quarn::engine
