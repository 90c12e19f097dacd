// Builds the header line and the day block layouts of the listing, and lists a day's values in field order.
#include "daylist/day_block.h"

#include <algorithm>
#include <string>
#include <utility>

namespace daylist {

namespace {

using common::IntField;
using common::Layout;
using common::LayoutItem;
using common::Literal;
using common::RealField;
using common::RecordBreak;
using common::Repeat;
using common::Skip;

constexpr int kHoursPerRow = 12;

// Two lines of one hourly array: the labelled row of hours 1-12, then the
// indented row of hours 13-24, every hour in `field`.
void AppendRowPair(Layout& layout, std::string label, int indent, const LayoutItem& field) {
  layout.push_back(Literal(std::move(label)));
  layout.push_back(Repeat(kHoursPerRow, {field}));
  layout.push_back(RecordBreak());
  layout.push_back(Skip(indent));
  layout.push_back(Repeat(kHoursPerRow, {field}));
  layout.push_back(RecordBreak());
}

}  // namespace

Layout HeaderLineLayout() {
  return {Skip(1), IntField(5), Skip(2), IntField(2), Skip(2), IntField(5), Skip(2), IntField(2)};
}

std::vector<common::OutValue> HeaderLineValues(const metfile::HeaderRecord& header) {
  return {header.surface_station, header.surface_year, header.mixing_station, header.mixing_year};
}

Layout DayBlockLayout() {
  Layout layout = {
      Literal(" JYR="), IntField(2), Literal(" IMO="), IntField(2), Literal(" JDAY="),
      RealField(4, 0), RecordBreak(),
      Literal(" HOURS=1/13     "),
      Literal(" 3/15     5/17      7/19      9/21     11/23      "), RecordBreak(),
      RecordBreak(),
      // In both stability rows the first hour is three columns wide, the others five.
      Literal(" ISTAB="), IntField(3), Repeat(kHoursPerRow - 1, {IntField(5)}), RecordBreak(),
      Literal("       "), IntField(3), Repeat(kHoursPerRow - 1, {IntField(5)}), RecordBreak(),
  };
  AppendRowPair(layout, " AWS=", 5, RealField(5, 1));
  AppendRowPair(layout, " TEMP=", 6, RealField(5, 0));
  AppendRowPair(layout, " AFV= ", 6, RealField(5, 0));
  AppendRowPair(layout, " AFVR=", 6, RealField(5, 0));
  AppendRowPair(layout, " HLH1=", 6, RealField(6, 0));
  // The record break after the HLH2 rows leaves the block's closing empty line.
  AppendRowPair(layout, " HLH2=", 6, RealField(6, 0));
  return layout;
}

void DayBlockValues(const metfile::DailyRecord& day, std::vector<common::OutValue>& values) {
  values.resize(3 + 7 * metfile::kHoursPerDay);  // JYR, IMO, JDAY and seven arrays of hours
  common::OutValue* next = values.data();
  *next++ = day.JYR;
  *next++ = day.IMO;
  *next++ = day.JDAY;
  next = std::copy(day.KST.begin(), day.KST.end(), next);
  for (const auto* hours : {&day.SPEED, &day.TEMP, &day.AFV, &day.FVR, &day.HLH1, &day.HLH2})
    next = std::copy(hours->begin(), hours->end(), next);
}

}  // namespace daylist
