// The check's cap on messages of one kind.
#include "check/reporter.h"

namespace check {

Reporter::Reporter(metcore::Diagnostics& diagnostics, std::size_t cap) : diagnostics_(diagnostics) {
  diagnostics_.SetCap(cap, "the ledger (--ledger FILE) lists every line");
}

}  // namespace check
