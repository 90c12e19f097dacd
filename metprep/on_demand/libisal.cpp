// ISA-L's inflate, which unpacking gzip and zip sounding files uses, loaded
// on first use: Debian has no static ISA-L, and a run that reads no
// sounding file should not map and relocate it at its start.
#include <isa-l/igzip_lib.h>

#include "metprep/on_demand/shared_library.h"

namespace {

void* Isal(const char* symbol) {
  return metprep::on_demand::Symbol("libisal.so.2", "libisal2", "to unpack sounding files", symbol);
}

}  // namespace

METPREP_ON_DEMAND(Isal, void, isal_inflate_init, (struct inflate_state * state), (state))
METPREP_ON_DEMAND(Isal, void, isal_inflate_reset, (struct inflate_state * state), (state))
METPREP_ON_DEMAND(Isal, int, isal_inflate, (struct inflate_state * state), (state))
METPREP_ON_DEMAND(Isal, int, isal_inflate_stateless, (struct inflate_state * state), (state))
METPREP_ON_DEMAND(Isal, int, isal_inflate_set_dict, (struct inflate_state * state, uint8_t* dict, uint32_t dict_len),
                  (state, dict, dict_len))
