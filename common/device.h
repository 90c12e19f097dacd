// The device names a file name can stand for, and the paths they open.
#pragma once

#include <string_view>

namespace common {

// Which device names a program knows: LPT2 to LPT4 only in unpakr. With
// kNone no name is a device: every name is a file's path (metprep binds its
// files so, and `user.met` or `con` are files there).
enum class DeviceSet { kStandard, kWithExtraPrinters, kNone };

struct Device {
  std::string_view name;       // canonical name, used in reports
  std::string_view path;       // opened by path; empty for the console and standard error
  bool console = false;
  bool error_stream = false;
  bool extra_printer = false;  // known only to programs with the extra printers
};

// The device a name stands for, if any: the part before the last ".", of 3
// or 4 characters, matched ignoring case. Null for an ordinary file name.
const Device* FindDevice(std::string_view name, DeviceSet devices);

}  // namespace common
