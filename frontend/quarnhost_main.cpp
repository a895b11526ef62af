/*
 * Runs the host edition on the command line exactly as given.
 */
#include "program.h"

int main(int argc, char** argv) {
  return quarn::frontend::run_program(quarn::frontend::host_edition, argc, argv);
}
