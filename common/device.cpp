// The table of device names.
#include "common/device.h"

namespace common {

namespace {

// Resolves a file name to a device by dropping its extension and scanning a constant table; the
// result points into that table, so it stays valid and must not be freed.
constexpr Device kDevices[] = {
    {"CON", "", true, false, false},          {"USER", "", true, false, false},
    {"ERR", "", false, true, false},          {"PRN", "/dev/lp0", false, false, false},
    {"LPT1", "/dev/lp0", false, false, false}, {"COM1", "/dev/ttyS0", false, false, false},
    {"AUX", "/dev/ttyS0", false, false, false}, {"LINE", "/dev/ttyS0", false, false, false},
    {"NUL", "/dev/null", false, false, false}, {"LPT2", "/dev/lp1", false, false, true},
    {"LPT3", "/dev/lp2", false, false, true},  {"LPT4", "/dev/lp3", false, false, true},
};

}  // namespace

const Device* FindDevice(std::string_view name, DeviceSet devices) {
  if (devices == DeviceSet::kNone) return nullptr;
  // Only the last dot cuts: "con.txt" gives "con", but "con.a.b" gives "con.a", which is too long
  // to match.
  std::size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  // Table names have 3 or 4 characters; a longer one added there needs this range widened.
  if (base.size() < 3 || base.size() > 4) return nullptr;
  for (const Device& device : kDevices) {
    if (device.extra_printer && devices != DeviceSet::kWithExtraPrinters) continue;
    // Equal lengths keep `device.name[i]` in range below.
    if (device.name.size() != base.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < base.size(); ++i) {
      char c = base[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != device.name[i]) same = false;
    }
    if (same) return &device;
  }
  return nullptr;
}

}  // namespace common
