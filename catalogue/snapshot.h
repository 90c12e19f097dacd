// The station lists built into the program, gzip-compressed as committed in
// catalogue/data/ (see its README for where they came from).
#pragma once

#include <string_view>

namespace catalogue {

std::string_view SnapshotIsdHistory();
std::string_view SnapshotIgra2StationList();

}  // namespace catalogue
