// daylist: lists an hourly met file on the screen, one block of lines per day.
#include <iostream>

#include "common/program_help.h"
#include "common/runtime.h"
#include "daylist/lister.h"
#include "daylist/usage.h"

int main(int argc, char** argv) {
  if (std::optional<int> code = common::AnswerHelpOrVersion(argc, argv, "daylist", daylist::kUsage, std::cout))
    return *code;
  return common::RunMain(argc, argv, daylist::ListMetFile);
}
