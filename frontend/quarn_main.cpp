#include "program.h"

int main(int argc, char** argv) {
  return quarn::frontend::run_program(quarn::frontend::pc_edition, argc, argv);
}
