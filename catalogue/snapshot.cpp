// The two gzip files of catalogue/data/ taken into the object file whole by
// the assembler, so the program needs no file beside it to find a station.
#include "catalogue/snapshot.h"

#define CATALOGUE_EMBED(symbol, file)               \
  __asm__(".section .rodata\n"                      \
          ".balign 16\n"                            \
          ".globl " #symbol "\n"                    \
          #symbol ":\n"                             \
          ".incbin \"" CATALOGUE_DATA_DIR "/" file "\"\n" \
          ".globl " #symbol "_end\n"                \
          #symbol "_end:\n"                         \
          ".previous\n")

CATALOGUE_EMBED(metprep_isd_history_gz, "isd-history.csv.gz");
CATALOGUE_EMBED(metprep_igra2_station_list_gz, "igra2-station-list.txt.gz");

extern "C" const char metprep_isd_history_gz[];
extern "C" const char metprep_isd_history_gz_end[];
extern "C" const char metprep_igra2_station_list_gz[];
extern "C" const char metprep_igra2_station_list_gz_end[];

namespace catalogue {

std::string_view SnapshotIsdHistory() {
  return {metprep_isd_history_gz, static_cast<std::size_t>(metprep_isd_history_gz_end - metprep_isd_history_gz)};
}

std::string_view SnapshotIgra2StationList() {
  return {metprep_igra2_station_list_gz,
          static_cast<std::size_t>(metprep_igra2_station_list_gz_end - metprep_igra2_station_list_gz)};
}

}  // namespace catalogue
