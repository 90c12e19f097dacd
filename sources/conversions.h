// Conversions from the archives' units and codes to the card units, kept
// unrounded (the card writer rounds): knots, degrees Fahrenheit, hundreds of
// feet, tenths of sky; and the quality codes and report types every reader
// shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sources/observation.h"

namespace sources {

// A wind of this many knots or more is implausible for these models (and its
// card image would need an overpunch): rejected like a failed quality code.
inline constexpr double kImplausibleWindKnots = 100.0;

// ISD's unlimited ceiling, in metres.
inline constexpr std::int64_t kUnlimitedCeilingMetres = 22000;

double KnotsFromMetresPerSecond(double mps);       // v x 3600 / 1852
double KnotsFromTenthsMetresPerSecond(std::int64_t tenths);
// F = (9t + 1600) / 50 from tenths of a degree Celsius: exact halves stay
// exact in a double.
double FahrenheitFromTenthsCelsius(std::int64_t tenths);
double FahrenheitFromCelsius(double celsius);
double HundredsOfFeetFromMetres(double metres);    // m / 30.48

// Tenths of sky from an ISD okta code (GA coverage, GF total and opaque, GD
// code #2; as two characters "00".."19"): 00 0, 01 1, 02 2 (the lower of 2
// and 3), 03 4, 04 5, 05 6, 06 7 (the lower of 7 and 8), 07 9, 08 10,
// 09 (obscured) 10; 11-19 by category: scattered 5, broken 9, overcast 10.
// Nothing for 10 (partial obscuration), 99 and anything else.
std::optional<int> TenthsFromOktaCode(int code);
// Whether an okta code makes a layer a ceiling (5/8 or more, obscured, or a
// broken or overcast category that is not thin).
bool OktaCodeIsCeiling(int code);
// The okta code of a METAR sky amount (FEW 02, SCT 04, BKN 07, OVC 08,
// VV 09, SKC/CLR 00); nothing for other text.
std::optional<int> OktaCodeFromAmount(std::string_view amount);

// ISD quality codes (also GHCNh's values from ISD-type sources): 2, 3, 6 and
// 7 mark a value suspect or erroneous. Every other code (0, 1, 4, 5, 9 and
// the manual-check letters A, C, I, M, P, R, U) is accepted.
bool IsdQualityRejects(char code);

// The rank of a report type as the archives write it: ISD ("FM-15",
// "SY-SA"), GHCNh v1.1 ("FM15", "SYSA") and v1.0 ("FM15-METAR",
// "SAO-Airway"). Merged hourly types rank as routine; unknown types kOther.
ReportKind KindFromReportType(std::string_view type);

// Sets kind from report_type; a type not given (empty, or ISD's 99999)
// leaves the kind to InferReportKinds (kind_inferred).
void SetKindFromReportType(Observation& observation);

// Where the source names no report type: each observation with
// kind_inferred set and kind kOther gets kRoutine when its minute is one of
// the station's usual minutes (the most frequent minute among them, and every
// minute more than half as frequent), else kSpecial.
void InferReportKinds(std::vector<Observation>& observations);

// Sets a value read from a source: observed, or rejected (and counted) when
// its quality code rejects it.
void SetReading(Reading& reading, double value, bool rejected, std::size_t& rejected_count);

// A wind speed in knots: observed, or rejected when its quality code
// rejects it, it is kImplausibleWindKnots or more, or it is negative.
void SetWindSpeed(Reading& reading, double knots, bool rejected, std::size_t& rejected_count);

// A ceiling in hundreds of feet: observed, or rejected when its quality code
// rejects it or it is below the ground.
void SetCeiling(Reading& reading, double hundreds_feet, bool rejected, std::size_t& rejected_count);

// The sky of a report's layers, as METAR reports and IEM rows give them:
// total cover the greatest layer amount, the ceiling the lowest ceiling
// layer (one without a height leaves it unknown unless a lower one is known).
struct SkyLayers {
  int best = -1;                   // tenths; -1 before any layer with an amount
  std::optional<double> ceiling;   // hundreds of feet
  bool ceiling_unknown = false;
  // A layer of an okta code and its base, if given.
  void Add(int code, std::optional<double> hundreds_feet);
  // Total cover and ceiling in `o` (`clear`: SKC, CLR or NCD was reported,
  // cover 0 when no layer gives more); unlimited when there is no ceiling
  // layer at all.
  void Apply(bool clear, Observation& o, std::size_t& rejected) const;
};

// Coordinates of 0.0, 0.0 are placeholders: both are dropped.
void DropPlaceholderCoordinates(Observation& observation);

}  // namespace sources
