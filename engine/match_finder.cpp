#include "engine/match_finder.h"

namespace quarn::engine {

void dict_init(MatchFinder& f) {
  for (uint16_t i = TREE_HEAD_BASE; i < TREE_HEAD_BASE + 256; ++i) f.tree_right[i] = NO_NODE;
  for (uint16_t i = 0; i < WINDOW_SIZE; ++i) f.tree_parent[i] = NO_NODE;
}

namespace {

// r takes p's place: same parent, same children; p leaves the tree.
void replace_node(MatchFinder& f, uint16_t p, uint16_t r) {
  f.tree_parent[r] = f.tree_parent[p];
  f.tree_left[r] = f.tree_left[p];
  f.tree_right[r] = f.tree_right[p];
  f.tree_parent[f.tree_left[p]] = r;
  f.tree_parent[f.tree_right[p]] = r;
  const uint16_t u = f.tree_parent[p];
  if (f.tree_right[u] == p) {
    f.tree_right[u] = r;
  } else {
    f.tree_left[u] = r;
  }
  f.tree_parent[p] = NO_NODE;
}

}  // namespace

void dict_insert(MatchFinder& f, uint16_t r) {
  const uint8_t* key = &f.window[r];
  int comparison = 1;
  uint16_t p = static_cast<uint16_t>(TREE_HEAD_BASE + key[0]);
  f.tree_left[r] = NO_NODE;
  f.tree_right[r] = NO_NODE;
  f.match_length = 0;
  for (;;) {
    if (comparison >= 0) {
      if (f.tree_right[p] == NO_NODE) {
        f.tree_right[p] = r;
        f.tree_parent[r] = p;
        return;
      }
      p = f.tree_right[p];
    } else {
      if (f.tree_left[p] == NO_NODE) {
        f.tree_left[p] = r;
        f.tree_parent[r] = p;
        return;
      }
      p = f.tree_left[p];
    }
    const uint8_t* other = &f.window[p];
    uint16_t k = 1;
    for (; k < MAX_MATCH; ++k) {
      comparison = key[k] - other[k];
      if (comparison != 0) break;
    }
    if (k <= MATCH_THRESHOLD) continue;
    const auto distance = static_cast<uint16_t>(((r - p) & WINDOW_MASK) - 1);
    if (k > f.match_length) {
      f.match_position = distance;
      f.match_length = k;
      if (k == MAX_MATCH) {
        replace_node(f, p, r);
        return;
      }
    } else if (k == f.match_length && distance < f.match_position) {
      f.match_position = distance;
    }
  }
}

void dict_delete(MatchFinder& f, uint16_t p) {
  if (f.tree_parent[p] == NO_NODE) return;
  uint16_t q;
  if (f.tree_right[p] == NO_NODE) {
    q = f.tree_left[p];
  } else if (f.tree_left[p] == NO_NODE) {
    q = f.tree_right[p];
  } else {
    q = f.tree_left[p];
    if (f.tree_right[q] != NO_NODE) {
      // The greatest node of p's left subtree moves up; its own left
      // subtree takes its old place.
      do {
        q = f.tree_right[q];
      } while (f.tree_right[q] != NO_NODE);
      f.tree_right[f.tree_parent[q]] = f.tree_left[q];
      f.tree_parent[f.tree_left[q]] = f.tree_parent[q];
      f.tree_left[q] = f.tree_left[p];
      f.tree_parent[f.tree_left[p]] = q;
    }
    f.tree_right[q] = f.tree_right[p];
    f.tree_parent[f.tree_right[p]] = q;
  }
  f.tree_parent[q] = f.tree_parent[p];
  const uint16_t u = f.tree_parent[p];
  if (f.tree_right[u] == p) {
    f.tree_right[u] = q;
  } else {
    f.tree_left[u] = q;
  }
  f.tree_parent[p] = NO_NODE;
}

}  // namespace quarn::engine
