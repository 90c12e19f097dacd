// unpakr: checks or expands a TALON BBS compressed surface data file.
#include "common/runtime.h"
#include "unpakr/unpakr.h"

int main(int argc, char** argv) {
  // The device names LPT2 to LPT4 are known to this program only.
  return common::RunMain(argc, argv, unpakr::RunUnpakr, common::DeviceSet::kWithExtraPrinters);
}
