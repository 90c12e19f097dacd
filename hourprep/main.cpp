// hourprep: surface observations and mixing heights to the hourly met file.
#include "common/runtime.h"
#include "hourprep/driver.h"

int main(int argc, char** argv) {
  return common::RunMain(argc, argv, [](common::Runtime& runtime) {
    hourprep::RunState state;
    hourprep::RunHourprep(runtime, state);
  });
}
