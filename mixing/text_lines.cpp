// The cap on warnings.
#include "mixing/text_lines.h"

namespace mixing {

// Counting goes on past kShown, though nothing more is emitted, because Finish subtracts kShown
// from the full total.
void WarningLimit::Warn(metcore::Diagnostics& diagnostics, metcore::Location where, std::string text) {
  if (++count_ <= kShown) diagnostics.Warning(std::move(where), std::move(text));
}

// Call it after the last Warn, or the total falls short.
void WarningLimit::Finish(metcore::Diagnostics& diagnostics, metcore::Location file) {
  if (count_ > kShown) {
    diagnostics.Note(std::move(file), std::to_string(count_ - kShown) + " more warnings of this file not shown");
  }
}

}  // namespace mixing
