// hourprep: surface observations and mixing heights to the hourly met file.
#include <iostream>

#include "common/program_help.h"
#include "common/runtime.h"
#include "hourprep/driver.h"
#include "hourprep/usage.h"

int main(int argc, char** argv) {
  if (std::optional<int> code = common::AnswerHelpOrVersion(argc, argv, "hourprep", hourprep::kUsage, std::cout))
    return *code;
  return common::RunMain(argc, argv, [](common::Runtime& runtime) {
    hourprep::RunState state;
    hourprep::RunHourprep(runtime, state);
  });
}
