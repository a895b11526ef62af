// How many processors this process may run on: the programs let the match
// search run a second searcher on its own thread only where one is free.
#pragma once

namespace quarn::frontend {

bool two_processors();

}  // namespace quarn::frontend
