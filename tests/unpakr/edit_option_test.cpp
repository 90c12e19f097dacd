// The edit option's missing-value tests and its report line.
#include "unpakr/edit_option.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace unpakr {
namespace {

// Checks which missing-value messages a record gets, in which order, and how one message is set
// into a report line. FullRecord supplies a record with nothing missing, and the cases blank or
// replace fields in it with SetField, so that an expected list follows from the changes.
// MissingValueMessages is tried on those records. The report line is tested apart from it, with a
// message handed in directly and formatted through ReportLineValues and ReportLineLayout.
template <std::size_t N>
void SetField(std::array<char, N>& field, std::string_view text) {
  // ASSERT_EQ returns from SetField only: after a wrong length the field keeps its old text and
  // the calling test goes on, marked as failed.
  ASSERT_EQ(text.size(), N);
  std::copy(text.begin(), text.end(), field.begin());
}

// A record with every observed field present.
CompressedRecord FullRecord() {
  CompressedRecord record;
  record.station = 723;
  record.year = 89;
  record.month = 1;
  record.day = 2;
  record.hour = 7;
  SetField(record.ceiling, "070");
  SetField(record.wind_direction, "27");
  SetField(record.wind_speed, " 12");
  SetField(record.temperature, " 45");
  SetField(record.total_cover, " 5");
  SetField(record.opaque_cover, " 3");
  return record;
}

TEST(EditOptionTest, MessagesInTheOrderOfTheTests) {
  struct Case {
    std::string name;
    CompressedRecord record;
    std::vector<std::string_view> expected;
  };
  std::vector<Case> cases;
  cases.push_back({"complete", FullRecord(), {}});
  // The observed fields of a default record are blank. Six fields give five messages, because a
  // blank total cover has none of its own.
  cases.push_back({"every observed field blank",
                   CompressedRecord{},
                   {kCeilingMissing, kWindDirectionMissing, kWindSpeedMissing, kTemperatureMissing,
                    kOpaqueMissing}});
  {
    CompressedRecord record = FullRecord();
    SetField(record.total_cover, "  ");
    cases.push_back({"blank total cover alone", record, {}});
  }
  {
    // Each push_back copies the record, so the later changes build on the earlier ones without
    // touching cases already added. A blank opaque cover gets the starred message while the total
    // cover or the ceiling is present, and the plain one when both are blank.
    CompressedRecord record = FullRecord();
    SetField(record.opaque_cover, "  ");
    cases.push_back({"opaque blank, total and ceiling present", record, {kOpaqueMissingStarred}});
    SetField(record.ceiling, "   ");
    cases.push_back({"opaque and ceiling blank, total present", record,
                     {kCeilingMissing, kOpaqueMissingStarred}});
    // Dashes are characters, not blanks, so this ceiling counts as present and keeps the star.
    SetField(record.ceiling, "---");
    SetField(record.total_cover, "  ");
    cases.push_back({"opaque and total blank, ceiling present", record, {kOpaqueMissingStarred}});
    SetField(record.ceiling, "   ");
    cases.push_back({"opaque, total and ceiling blank", record, {kCeilingMissing, kOpaqueMissing}});
  }
  {
    CompressedRecord record = FullRecord();
    SetField(record.wind_direction, "  ");
    SetField(record.temperature, "   ");
    cases.push_back({"direction and temperature", record,
                     {kWindDirectionMissing, kTemperatureMissing}});
    // The temperature is still blank from the case before, which is why its message is expected
    // again.
    SetField(record.wind_direction, "00");
    SetField(record.wind_speed, "   ");
    cases.push_back({"zero direction is present", record, {kWindSpeedMissing, kTemperatureMissing}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MissingValueMessages(c.record), c.expected);
  }
}

TEST(EditOptionTest, MessagesAreTwentyEightCharacters) {
  for (std::string_view message : {kCeilingMissing, kWindDirectionMissing, kWindSpeedMissing,
                                   kTemperatureMissing, kOpaqueMissingStarred, kOpaqueMissing}) {
    // The equal width keeps the report lines equally long. The shorter texts carry trailing blanks
    // to reach it.
    EXPECT_EQ(message.size(), 28u) << "'" << message << "'";
  }
}

TEST(EditOptionTest, ReportLineIsZeroFilled) {
  CompressedRecord record;
  record.station = 1;
  record.year = 89;
  record.month = 1;
  record.day = 2;
  record.hour = 7;
  const std::vector<common::OutValue> values = ReportLineValues(record, kCeilingMissing);
  const std::vector<std::string> lines = common::FormatRecords(ReportLineLayout(), values);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "   00001 89 01 02 07   CEILING HEIGHT MISSING    ");
  // 3 blanks, 17 columns for the station, date and hour with their gaps, 1 blank and the 28
  // columns of the message make 49.
  EXPECT_EQ(lines[0].size(), 49u);
}

}  // namespace
}  // namespace unpakr
