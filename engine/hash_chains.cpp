/*
 * Empties every hash chain of the match finder before a search.
 */
#include "engine/hash_chains.h"

#include <algorithm>
#include <iterator>

namespace quarn::engine {

// A head of 0 stands for a hash with no position yet.
void chains_init(HashChains& c) { std::fill(std::begin(c.chain_head), std::end(c.chain_head), 0u); }

}  // namespace quarn::engine
