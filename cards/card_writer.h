// A card line from the values of one hour, written by unpakr's card
// builder: the values are set out as a compressed surface record and
// expanded as unpakr's expansion option expands one (the same code, so the
// same opaque-cover fill from the total cover or the ceiling).
#pragma once

#include <string>

#include "cards/card_units.h"
#include "cards/local_time.h"
#include "unpakr/compressed_record.h"

namespace cards {

// The compressed record of one hour: station and date fields, ceiling
// zero-filled ("---" unlimited), direction and speed zero-filled,
// temperature right-justified, covers right-justified ("10" overcast);
// a field without a value is blank.
unpakr::CompressedRecord CompressedHour(int station, const LocalHour& hour, const CardValues& values);

// The 79 characters of the card image (no line end).
void FormatCardLine(int station, const LocalHour& hour, const CardValues& values, std::string& line);

}  // namespace cards
