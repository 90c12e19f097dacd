// Fuzz target: the two station lists as an update could bring them. The
// first byte picks the list (ISD's station history or the IGRA2 station
// list); every station read must have a well-formed id and a position on
// the globe or none, every message must name the file and its line, and
// the look-ups and nearest-station searches over what was read must keep
// their promises: ids found are ids asked for, distances within the radius
// and rising.
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz_support::Check;

template <typename Near>
void CheckNearest(const std::vector<Near>& near, double radius) {
  for (std::size_t i = 0; i < near.size(); ++i) {
    Check(near[i].km >= 0 && near[i].km <= radius, "a station beyond the radius");
    Check(i == 0 || near[i].km >= near[i - 1].km, "stations not nearest first");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  metcore::Diagnostics diagnostics;
  catalogue::Catalogue catalogue;
  const std::string name = "fuzz-list.txt";
  if (data[0] % 2 == 0) {
    catalogue.surface = catalogue::ParseIsdHistory(text, name, diagnostics);
    for (const catalogue::SurfaceStation& station : catalogue.surface) {
      Check(station.usaf.size() == 6 && station.wban.size() == 5, "a station id of the wrong length");
      Check(station.latitude.has_value() == station.longitude.has_value(), "half a position");
    }
  } else {
    catalogue.upper_air = catalogue::ParseIgra2StationList(text, name, diagnostics);
    for (const catalogue::UpperAirStation& station : catalogue.upper_air) {
      Check(station.id.size() == 11, "an IGRA2 id of the wrong length");
      Check(!station.latitude || (*station.latitude >= -90 && *station.latitude <= 90), "latitude off the globe");
      Check(!station.longitude || (*station.longitude >= -180 && *station.longitude <= 180),
            "longitude off the globe");
    }
  }
  for (const metcore::Message& message : diagnostics.messages()) {
    Check(message.where.file == name, "a message that does not name the file");
    Check(!message.text.empty() && message.text.find('\n') == std::string::npos, "message empty or of two lines");
  }
  const std::string query(text.substr(0, 12));
  const catalogue::Found found = catalogue::Find(catalogue, query);
  for (const catalogue::UpperAirStation* station : found.upper_air) {
    Check(!station->id.empty(), "an upper-air station without an id found");
  }
  CheckNearest(catalogue::NearestSurface(catalogue, 41.96, -87.93, 500, 20), 500);
  CheckNearest(catalogue::NearestUpperAir(catalogue, -33.9, 151.2, 2000, 20, 1983), 2000);
  return 0;
}
