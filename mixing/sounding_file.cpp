// Sounding files as they are downloaded: zip (IGRA2's "data-por" files),
// gzip or plain; IGRA2 or a Wyoming TEXT:LIST page.
#include <zip.h>

#include <fmt/format.h>

#include <memory>

#include "metcore/input_file.h"
#include "mixing/sounding_readers.h"

namespace mixing {

namespace {

bool IsZip(std::string_view bytes) { return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

bool IsWyoming(std::string_view text) {
  std::string_view head = text.substr(0, 4096);
  return head.find("<PRE>") != std::string_view::npos || head.find("<H2>") != std::string_view::npos ||
         head.find("<HTML>") != std::string_view::npos || head.find("<html>") != std::string_view::npos;
}

std::vector<Sounding> ParseText(std::string_view text, const std::string& name, metcore::Diagnostics& diagnostics,
                                const KeepDate& keep) {
  if (IsWyoming(text)) return ParseWyomingTextList(text, name, diagnostics, keep);
  return ParseIgra2(text, name, diagnostics, keep);
}

}  // namespace

std::vector<ZipMember> ReadZipArchive(std::string_view archive, std::string& error, std::size_t limit) {
  std::vector<ZipMember> members;
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &zip_error);
  if (source == nullptr) {
    error = zip_error_strerror(&zip_error);
    zip_error_fini(&zip_error);
    return members;
  }
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &zip_error);
  if (zip == nullptr) {
    error = std::string("not a readable zip archive: ") + zip_error_strerror(&zip_error);
    zip_source_free(source);
    zip_error_fini(&zip_error);
    return members;
  }
  zip_error_fini(&zip_error);
  std::unique_ptr<zip_t, int (*)(zip_t*)> owner(zip, zip_close);
  zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(zip, index, 0);
    ZipMember member;
    member.name = name != nullptr ? name : "";
    if (!member.name.empty() && member.name.back() == '/') continue;  // a folder
    zip_file_t* entry = zip_fopen_index(zip, index, 0);
    if (entry == nullptr) {
      error = fmt::format("member {} cannot be opened: {}", member.name, zip_strerror(zip));
      return members;
    }
    char buffer[65536];
    bool failed = false;
    for (;;) {
      zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
      if (got < 0) {
        error = fmt::format("member {} cannot be read: {}", member.name, zip_file_strerror(entry));
        failed = true;
        break;
      }
      if (got == 0) break;
      if (member.bytes.size() + static_cast<std::size_t>(got) > limit) {
        error = fmt::format("member {} unpacks to more than {} bytes", member.name, limit);
        failed = true;
        break;
      }
      member.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    zip_fclose(entry);
    if (failed) return members;
    members.push_back(std::move(member));
  }
  return members;
}

std::vector<Sounding> ReadSoundingFile(const std::string& path, metcore::Diagnostics& diagnostics,
                                       const KeepDate& keep) {
  metcore::InputText input = metcore::ReadInputFile(path);
  if (!input.error.empty()) {
    diagnostics.Error(metcore::Location{path, 0, 0}, "cannot read the sounding file: " + input.error,
                      metcore::ExitCode::kRunTime);
    return {};
  }
  if (!IsZip(input.text)) return ParseText(input.text, path, diagnostics, keep);
  std::string error;
  std::vector<ZipMember> members = ReadZipArchive(input.text, error);
  if (!error.empty()) {
    diagnostics.Error(metcore::Location{path, 0, 0}, "cannot unpack the sounding archive: " + error,
                      metcore::ExitCode::kRunTime);
    return {};
  }
  if (members.empty()) {
    diagnostics.Error(metcore::Location{path, 0, 0}, "the sounding archive holds no file");
    return {};
  }
  std::vector<Sounding> soundings;
  for (const ZipMember& member : members) {
    // Messages name the member inside the archive: "USM00070026-data.txt.zip(USM00070026-data.txt)".
    std::vector<Sounding> read = ParseText(member.bytes, path + "(" + member.name + ")", diagnostics, keep);
    for (Sounding& sounding : read) soundings.push_back(std::move(sounding));
  }
  return soundings;
}

std::optional<int> StationNumber(std::string_view id) {
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  std::string_view number;
  if (id.size() == 11 && (id[2] == 'M' || id[2] == 'W') && digits(id.substr(3, 3)) && digits(id.substr(6))) {
    number = id.substr(6);
  } else if (id.size() <= 5 && digits(id)) {
    number = id;
  } else {
    return std::nullopt;
  }
  int value = 0;
  for (char c : number) value = value * 10 + (c - '0');
  return value;
}

std::string FormatLaunch(std::chrono::sys_seconds launch) {
  auto day = std::chrono::floor<std::chrono::days>(launch);
  std::chrono::year_month_day date{day};
  std::chrono::hh_mm_ss time{launch - day};
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count());
}

}  // namespace mixing
