// Loading a shared library and finding its functions on first use.
#include "metprep/on_demand/shared_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace metprep::on_demand {

void* Symbol(const char* soname, const char* package, const char* purpose, const char* symbol) {
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    throw std::runtime_error(std::string("cannot load ") + soname + ", which metprep needs " + purpose + ": " +
                             (why != nullptr ? why : "unknown reason") + "; install the Debian package " + package);
  }
  // Subtle: the library stays loaded for the rest of the run (it is never
  // closed), so every function found in it stays valid.
  void* address = ::dlsym(library, symbol);
  if (address == nullptr) {
    throw std::runtime_error(std::string(soname) + " has no function " + symbol + ", which metprep needs " + purpose +
                             "; install the Debian package " + package + " of the version metprep was built with");
  }
  return address;
}

}  // namespace metprep::on_demand
