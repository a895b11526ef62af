#include "engine/decode_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace quarn::engine {

namespace {

void fill_path_fillers(uint16_t (&path)[DECODE_TABLE_BITS]) {
  for (unsigned j = 0; j < DECODE_TABLE_BITS; ++j) path[j] = path_filler(j);
}

// Writes the entries of every bit string that leads through `node`, which
// stands `depth` levels below the root at the end of the path `prefix`, and
// the places of the nodes on the way. path[0] to path[depth - 2] hold the
// nodes from the root's child down to the node's parent, and the rest of it
// the path fillers, as an entry's path wants them; it is left that way on
// return.
void fill_under(DecodeTable& t, const SymbolModel& m, unsigned node, unsigned prefix,
                unsigned depth, uint16_t (&path)[DECODE_TABLE_BITS]) {
  t.node_place[node] = static_cast<uint16_t>(depth << DECODE_TABLE_BITS | prefix);
  if (depth > 0) path[depth - 1] = static_cast<uint16_t>(node);
  const unsigned child = m.node_child[node];
  if (child >= NODE_COUNT || depth == DECODE_TABLE_BITS) {
    const unsigned spare = DECODE_TABLE_BITS - depth;
    const auto entry = static_cast<uint16_t>(child | depth << DECODE_ENTRY_NODE_BITS);
    for (unsigned i = prefix << spare; i < (prefix + 1) << spare; ++i) {
      t.entry[i] = entry;
      std::memcpy(t.path[i], path, sizeof path);
    }
  } else {
    fill_under(t, m, child, prefix << 1, depth + 1, path);
    fill_under(t, m, child + 1, (prefix << 1) | 1, depth + 1, path);
  }
  if (depth > 0) path[depth - 1] = path_filler(depth - 1);
}

// Marks every node under `node` that has a place as below the table. A node
// without one has none under it either, so the marking stops there.
void clear_under(DecodeTable& t, const SymbolModel& m, unsigned node) {
  const unsigned child = m.node_child[node];
  if (child >= NODE_COUNT) return;
  for (const unsigned c : {child, child + 1}) {
    if (t.node_place[c] == NODE_BELOW_TABLE) continue;
    t.node_place[c] = NODE_BELOW_TABLE;
    clear_under(t, m, c);
  }
}

// Refills what lies under `node`, if the node stands within the table.
void refill_under(DecodeTable& t, const SymbolModel& m, unsigned node) {
  const unsigned place = t.node_place[node];
  if (place == NODE_BELOW_TABLE) return;
  const unsigned depth = place >> DECODE_TABLE_BITS;
  uint16_t path[DECODE_TABLE_BITS];
  fill_path_fillers(path);
  for (unsigned j = depth, n = node; j > 0; --j, n = m.node_parent[n]) {
    path[j - 1] = static_cast<uint16_t>(n);
  }
  fill_under(t, m, node, place & ((1u << DECODE_TABLE_BITS) - 1), depth, path);
}

}  // namespace

void decode_table_build(DecodeTable& t, const SymbolModel& m) {
  std::fill(std::begin(t.node_place), std::end(t.node_place), NODE_BELOW_TABLE);
  uint16_t path[DECODE_TABLE_BITS];
  fill_path_fillers(path);
  fill_under(t, m, ROOT_NODE, 0, 0, path);
}

void decode_table_patch(DecodeTable& t, const SymbolModel& m, uint16_t p, uint16_t q) {
  const unsigned place_p = t.node_place[p];
  const unsigned place_q = t.node_place[q];
  const unsigned depth = place_p >> DECODE_TABLE_BITS;
  if (place_p != NODE_BELOW_TABLE && place_q != NODE_BELOW_TABLE &&
      depth == place_q >> DECODE_TABLE_BITS) {
    // Most swaps trade two nodes of one depth (they have the same
    // frequency): each subtree keeps its shape and only changes places, so
    // the two runs of entries trade places too, with the parts of their
    // paths below p and q, while the ancestors and p and q themselves stay.
    const unsigned spare = DECODE_TABLE_BITS - depth;
    const unsigned prefix_mask = (1u << DECODE_TABLE_BITS) - 1;
    const unsigned run_p = (place_p & prefix_mask) << spare;
    const unsigned run_q = (place_q & prefix_mask) << spare;
    if (spare == 0) {
      // At the table's last level (most such swaps), one entry each and
      // nothing below them within the table.
      std::swap(t.entry[run_p], t.entry[run_q]);
      return;
    }
    for (unsigned k = 0; k < 1u << spare; ++k) {
      const unsigned i = run_p + k;
      const unsigned j = run_q + k;
      std::swap(t.entry[i], t.entry[j]);
      for (unsigned level = depth; level < DECODE_TABLE_BITS; ++level) {
        std::swap(t.path[i][level], t.path[j][level]);
      }
      // The nodes within the table's depth under p and q now sit under
      // the other's bits.
      for (const unsigned index : {i, j}) {
        const unsigned used = t.entry[index] >> DECODE_ENTRY_NODE_BITS;
        for (unsigned level = depth; level < used; ++level) {
          t.node_place[t.path[index][level]] = static_cast<uint16_t>(
              (level + 1) << DECODE_TABLE_BITS | index >> (DECODE_TABLE_BITS - 1 - level));
        }
      }
    }
    return;
  }
  // The places under both nodes are stale: some nodes may now lie deeper
  // than the table, and the refill reaches only those that do not.
  clear_under(t, m, p);
  clear_under(t, m, q);
  refill_under(t, m, p);
  refill_under(t, m, q);
}

}  // namespace quarn::engine
