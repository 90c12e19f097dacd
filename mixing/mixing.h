// The `mixing` subcommand: the morning and afternoon mixing heights of a
// card file's year from radiosonde soundings by Holzworth's method, the
// mixing-height file hourprep reads, and a ledger with one row per day.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metcore/completeness.h"
#include "metcore/diagnostics.h"
#include "metcore/input_file.h"
#include "metcore/ledger.h"
#include "mixing/card_temperatures.h"
#include "mixing/sounding.h"

namespace mixing {

// One read of an upper-air file, shared by the rows of a batch that name
// it, so that a station's period of record (hundreds of MB unpacked) is
// unpacked once, not once a row. The batch keys these by the file's path
// and digest, reads each once (ReadSoundingsForYears) with the card years
// of every row that names it, before those rows, and gives each row's
// MixingOptions::read the reads of its files. A row then gives what it
// would give alone: it takes the soundings near its own year, and every
// message of the read (a warning about a sounding of another row's year
// shows in each row of that file).
struct SoundingRead {
  std::string path;
  std::vector<Sounding> soundings;         // those near any of the years asked
  std::vector<metcore::Message> messages;  // what reading the file said
};

// Reads `path` once, keeping the soundings that can serve a card file of any
// of `two_digit_years` (the card files' columns 6-7). Safe to call from
// several threads at once.
std::shared_ptr<const SoundingRead> ReadSoundingsForYears(const std::string& path,
                                                          const std::vector<int>& two_digit_years,
                                                          std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes);

struct MixingOptions {
  std::vector<std::string> soundings;  // IGRA2 or Wyoming files: plain, .gz or .zip
  std::string cards;                   // the card file of the year ("-" standard input)
  double latitude = 0;                 // degrees north
  double longitude = 0;                // degrees, west positive
  double zone = 0;                     // hours behind universal time
  std::string output;                  // the mixing-height file ("-" standard output)
  std::optional<int> station;          // the station number of the file; else the soundings' (StationNumber)
  std::string ledger;                  // CSV, one row per day; empty: none
  int max_gap = 2;                     // longest run of missing days interpolated
  double morning_hour = 6;             // local standard time the morning sounding is nearest to
  double window = 6;                   // hours either side of it
  double min_complete = metcore::kDefaultMinComplete;
  std::uint64_t max_input_bytes = metcore::kDefaultMaxInputBytes;  // what one file may unpack to
  bool durable = false;  // --durable: each output flushed to the disk before it replaces the old one
  // Sounding files already read, used for those of `soundings` with the
  // same path instead of reading them again.
  std::vector<std::shared_ptr<const SoundingRead>> read;
};

// What the computation takes besides the soundings and temperatures.
struct MixingParameters {
  int year = 0;  // four digits
  double zone = 0;
  int max_gap = 2;
  double morning_hour = 6;
  double window = 6;
};

// One day, from the day before the year to the day after.
struct MixingDay {
  std::chrono::sys_days date{};
  bool in_year = false;
  // The morning sounding chosen, if any.
  std::optional<std::chrono::sys_seconds> launch;
  std::size_t levels = 0;       // level lines of that sounding
  std::size_t levels_used = 0;  // levels with pressure and temperature, from the surface up
  double surface_pressure = 0;
  // The day whose card temperatures were used (the nearest day of the year
  // for the days outside it).
  std::optional<std::chrono::sys_days> temperature_date;
  std::optional<double> minimum;  // degrees C, hours 02-06 local standard time
  std::optional<double> maximum;  // degrees C, hours 12-16
  std::optional<double> theta_morning;
  std::optional<double> theta_afternoon;
  // What the day's own sounding gave: kComputed, kNoCrossing, kNoSounding,
  // or kAbsent when the card file has no temperature for those hours.
  metcore::Origin morning_found = metcore::Origin::kNoSounding;
  metcore::Origin afternoon_found = metcore::Origin::kNoSounding;
  // The heights written (m) and where they came from: kComputed,
  // kInterpolated or kCarried.
  double morning = 0;
  double afternoon = 0;
  metcore::Origin morning_origin = metcore::Origin::kNoSounding;
  metcore::Origin afternoon_origin = metcore::Origin::kNoSounding;
};

struct MixingYear {
  int year = 0;
  std::vector<MixingDay> days;  // days-in-year + 2
  metcore::Completeness completeness;
  bool any_height = false;  // some day had each height to fill the others from
};

// The four-digit year of a card file's two-digit one: the century in which
// more of the soundings fall near that year; 20xx below 50 and 19xx from 50
// when they do not decide.
int FullYear(int two_digit, const std::vector<Sounding>& soundings);

// Whether a sounding of this nominal date can serve a day of `year` or the
// days on either side (either century of the two-digit year).
bool NearYear(std::chrono::sys_days date, int two_digit);

// The mixing heights of every day. Pure: soundings in any order.
MixingYear ComputeMixingYear(const std::vector<Sounding>& soundings, const CardTemperatures& cards,
                             const MixingParameters& parameters);

// The ledger's text: CSV header and one row per day.
std::string FormatMixingLedger(const MixingYear& year);

// Runs the subcommand: reads the files, writes the mixing-height file, the
// ledger and a summary on `out`, messages on `err`. Exit code 1 for a file
// that cannot be read or written or a bad option, 2 for faults in the data
// (no file is written then), 3 when the year is incomplete (the file is
// written), else 0. Safe to call from several threads at once.
metcore::ExitCode RunMixing(const MixingOptions& options, std::ostream& out, std::ostream& err);

}  // namespace mixing
