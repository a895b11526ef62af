// The program entry that all three editions share: arguments, files,
// dispatch to the codec, messages and the exit status.
#pragma once

#include "edition.h"

namespace quarn::frontend {

// Runs one job as `edition`; returns the exit status: 0 when the job is
// done, 1 for every failure.
int run_program(const Edition& edition, int argc, char** argv);

}  // namespace quarn::frontend
