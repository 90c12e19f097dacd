// ISD fixed-width records ("ish"): a control and a mandatory section at
// fixed columns, then the additional groups (GA, GD, GF for the sky).
#pragma once

#include <string>
#include <string_view>

#include "metcore/diagnostics.h"
#include "sources/source_reader.h"

namespace sources {

// Whether the first line looks like an ISD record (its length field, dates,
// signed coordinates at their columns).
bool IdentifyIsd(std::string_view text);

// Reads every record of `text` into `read`.
void ReadIsd(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics, SourceRead& read);

// The total length of an additional group, its id included, or 0 for an id
// this reader does not know.
std::size_t IsdGroupLength(std::string_view id);

}  // namespace sources
