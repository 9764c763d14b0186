// What the child runs share on every system: the clock, the binaries and
// the generator of compendia.
#include "tests/support/child_run.h"

#include <chrono>
#include <string>

namespace folianto::testing {

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ProgramBinary() { return FOLIANTO_BINARY; }
std::string GeneratorBinary() { return FOLIANTO_GENERATOR; }

bool GenerateCompendium(const std::string& root, int spells, int schools,
                        int spheres, int classes) {
  return RunToEnd({GeneratorBinary(), root, std::to_string(spells),
                   std::to_string(schools), std::to_string(spheres),
                   std::to_string(classes)}) == 0;
}

}  // namespace folianto::testing
