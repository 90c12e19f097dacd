// The unpakr program body: start-up dialogue, then the chosen option.
#pragma once

#include "common/runtime.h"

namespace unpakr {

// Shows the help text and the option prompt, reads the answer from the
// keyboard and runs the chosen option to the end of the compressed file.
void RunUnpakr(common::Runtime& runtime);

// The two options, each reading the compressed file from unit 7.
void RunEditOption(common::Runtime& runtime);
void RunExpansionOption(common::Runtime& runtime);

}  // namespace unpakr
