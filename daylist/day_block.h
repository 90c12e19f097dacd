// The listing's text layouts: the header line and the 18-line block of one day, with their value lists.
#pragma once

#include <vector>

#include "common/layout.h"
#include "metfile/met_record.h"

namespace daylist {

// One line: a carriage-control blank, the surface station (i5), the surface
// year (i2), the mixing-height station (i5) and the mixing-height year (i2),
// two blanks between them.
common::Layout HeaderLineLayout();
std::vector<common::OutValue> HeaderLineValues(const metfile::HeaderRecord& header);

// The 18 lines of one day: the date line, the hour labels, an empty line,
// then two rows (hours 1-12 and 13-24) each of ISTAB, AWS, TEMP, AFV, AFVR,
// HLH1 and HLH2 (the record's KST, SPEED, TEMP, AFV, FVR, HLH1 and HLH2), and
// a closing empty line.
common::Layout DayBlockLayout();
// Puts into `values` (its storage kept from day to day) the day's values in
// the order the block's fields take them: JYR, IMO, JDAY, then the 24 hours
// of each array.
void DayBlockValues(const metfile::DailyRecord& day, std::vector<common::OutValue>& values);

}  // namespace daylist
