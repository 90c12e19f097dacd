// Start-up dialogue records and the edit option's missing-value tests.
#include "unpakr/edit_option.h"

#include <string>

namespace unpakr {

namespace {

// A screen record of text after three blanks.
common::LayoutItem Indented(std::string_view text) {
  return common::Literal("   " + std::string(text));
}

}  // namespace

// The lambda runs once, on the first call, and the list then lives in a function-local static, so
// callers can hold the returned reference until the program ends.
const common::Layout& HelpLayout() {
  static const common::Layout layout = [] {
    common::Layout items;
    for (std::string_view text : kHelpTexts) {
      // The break goes between records only, with none before the first or after the last: the
      // nine texts become nine literals and eight breaks, 17 items.
      if (!items.empty()) items.push_back(common::RecordBreak());
      items.push_back(Indented(text));
    }
    return items;
  }();
  return layout;
}

const common::Layout& OptionPromptLayout() {
  // The leading record break ends an empty first record.
  static const common::Layout layout = {
      common::RecordBreak(),
      Indented(kEditPrompt),
      common::RecordBreak(),
      Indented(kExpansionPrompt),
  };
  return layout;
}

const common::Layout& AnswerLayout() {
  static const common::Layout layout = {common::IntField(1)};
  return layout;
}

const common::Layout& EditHeadingLayout() {
  // Indented adds three blanks to the one that opens the text, so YR lands in columns 10-11. In
  // ReportLineLayout three blanks, a five-wide station and one blank also put the year in 10-11.
  // Change the two together.
  static const common::Layout layout = {Indented(" STN  YR MO DA HR")};
  return layout;
}

const common::Layout& ReportLineLayout() {
  static const common::Layout layout = {
      common::Literal("   "),  common::IntField(5, 5), common::Literal(" "),
      common::IntField(2, 2), common::Literal(" "),    common::IntField(2, 2),
      common::Literal(" "),    common::IntField(2, 2), common::Literal(" "),
      common::IntField(2, 2), common::Literal(" "),    common::CharField(28),
  };
  return layout;
}

std::vector<common::OutValue> ReportLineValues(const CompressedRecord& record,
                                               std::string_view message) {
  // The six values fill the six fields of ReportLineLayout by position, so a change of order here
  // needs the same change there.
  return {record.station, record.year, record.month, record.day, record.hour, message};
}

const common::Layout& ClosingNoteLayout() {
  static const common::Layout layout = {
      common::Literal(" "),
      common::RecordBreak(),
      common::Literal(" * OPAQUE WILL BE DERIVED USING TOTAL OR CEILING VIA THE EXPANSION OPTION"),
  };
  return layout;
}

std::vector<std::string_view> MissingValueMessages(const CompressedRecord& record) {
  std::vector<std::string_view> messages;
  if (IsBlank(record.ceiling)) messages.push_back(kCeilingMissing);
  if (IsBlank(record.wind_direction)) messages.push_back(kWindDirectionMissing);
  if (IsBlank(record.wind_speed)) messages.push_back(kWindSpeedMissing);
  if (IsBlank(record.temperature)) messages.push_back(kTemperatureMissing);
  if (IsBlank(record.opaque_cover)) {
    // Either source is enough for the star, as OpaqueCover falls back on the total cover and then
    // on the ceiling. With opaque cover and ceiling both blank but a total cover present, the
    // record gets the ceiling message and the starred one.
    const bool derivable = !IsBlank(record.ceiling) || !IsBlank(record.total_cover);
    messages.push_back(derivable ? kOpaqueMissingStarred : kOpaqueMissing);
  }
  return messages;
}

}  // namespace unpakr
