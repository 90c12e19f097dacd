// unpakr: checks or expands a TALON BBS compressed surface data file.
#include <iostream>

#include "common/program_help.h"
#include "common/runtime.h"
#include "unpakr/unpakr.h"
#include "unpakr/usage.h"

int main(int argc, char** argv) {
  if (std::optional<int> code = common::AnswerHelpOrVersion(argc, argv, "unpakr", unpakr::kUsage, std::cout))
    return *code;
  // The device names LPT2 to LPT4 are known to this program only.
  return common::RunMain(argc, argv, unpakr::RunUnpakr, common::DeviceSet::kWithExtraPrinters);
}
