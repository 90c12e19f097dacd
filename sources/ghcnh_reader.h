// GHCNh pipe-separated files: one row per report, six columns per variable
// (value, measurement code, quality code, report type, source code, source
// station), columns found by header name in both the v1.0 header
// (Station_ID, Year..Minute, sky_cover_N) and the v1.1 one (STATION, DATE,
// ceiling_height, sky_condition, sky_cover_summation_N).
#pragma once

#include <string>
#include <string_view>

#include "metcore/diagnostics.h"
#include "sources/source_reader.h"

namespace sources {

bool IdentifyGhcnh(std::string_view text);

void ReadGhcnh(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics, SourceRead& read);

// Whether a GHCNh quality code rejects its value: any lower-case letter (a
// failed check of the common quality control), for sources 220-223, 347 and
// 348 the codes 2 suspect, 3 erroneous and 5 removed, for every other
// source ISD's 2, 3, 6 and 7; upper-case letters other than ISD's accepted
// A, C, I, M, P, R and U reject too.
bool GhcnhQualityRejects(std::string_view quality, std::string_view source);

}  // namespace sources
