// Shared libraries that only some subcommands need, loaded the first time
// one of their functions is called instead of at every start of metprep.
//
// A library's functions are defined here under their own names, each
// finding the library's function on its first call and calling it; metprep
// is linked with these definitions, so the loader never maps the library
// (or the libraries it needs in turn) for a run that does not use it.
#pragma once

namespace metprep::on_demand {

// The address of `symbol` in the shared library `soname`, loaded on the
// first call; throws std::runtime_error naming the library, what it is
// needed for (`purpose`) and the package to install, when either is missing.
void* Symbol(const char* soname, const char* package, const char* purpose, const char* symbol);

}  // namespace metprep::on_demand

// Defines the C function NAME(PARAMETERS) -> RESULT of the library as a
// call of the library's own, found once. ARGUMENTS names the parameters.
#define METPREP_ON_DEMAND(LIBRARY, RESULT, NAME, PARAMETERS, ARGUMENTS)                                 \
  extern "C" RESULT NAME PARAMETERS {                                                                  \
    using Function = RESULT(*) PARAMETERS;                                                             \
    static const auto function = reinterpret_cast<Function>(LIBRARY(#NAME));                          \
    return function ARGUMENTS;                                                                         \
  }
