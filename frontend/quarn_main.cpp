/*
 * Runs the PC text edition on the arguments platform setup prepares, exiting with 1 when setup
 * fails.
 */
#include "platform.h"
#include "program.h"

int main(int argc, char** argv) {
  const auto arguments = quarn::frontend::platform::start_program(argc, argv);
  if (!arguments.ready) return 1;
  return quarn::frontend::run_program(quarn::frontend::pc_edition, arguments.count, arguments.values);
}
