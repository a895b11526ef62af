// Adaptive Huffman code for the 269 symbols (256 literals, 13 match
// lengths). Nodes are kept in one array ordered by frequency (the sibling
// property); counting a symbol raises the frequencies on its path and, where
// a node outgrows its neighbours, swaps it with the last node of lower
// frequency. When the root reaches FREQ_LIMIT every leaf frequency is halved
// and the tree is rebuilt.
//
// Encoder and decoder run the same updates, so the tree is never sent. Every
// tie rule here (where a node moves to, where a rebuilt node is inserted,
// when halving happens) is part of the stream format.
#pragma once

#include <cstdint>

#include "engine/bit_io.h"
#include "engine/constants.h"

namespace quarn::engine {

struct SymbolModel {
  uint16_t node_freq[NODE_COUNT + 1];               // frequency per node, non-decreasing;
                                                    // [NODE_COUNT] is a 0xFFFF sentinel
  uint16_t node_child[NODE_COUNT];                  // first (even) child; NODE_COUNT + s for leaf s
  uint16_t node_parent[NODE_COUNT + SYMBOL_COUNT];  // parent per node (root: 0), then the
                                                    // node of each symbol's leaf
};

void model_init(SymbolModel& m);
// Counts one occurrence of the symbol, halving first when the root is full.
void model_update(SymbolModel& m, uint16_t symbol);
// Halves every leaf frequency and rebuilds the internal nodes.
void model_rescale(SymbolModel& m);

// Writes the symbol's current code (1 to 21 bits), then counts it.
void encode_symbol(SymbolModel& m, BitWriter& w, uint16_t symbol);
// Reads one code, counts its symbol and returns it (0 to 268).
uint16_t decode_symbol(SymbolModel& m, BitReader& r);

}  // namespace quarn::engine
