// Recognising a source file's format and handing it to its reader.
#include "sources/source_reader.h"

#include "metcore/input_file.h"
#include "sources/ghcnh_reader.h"
#include "sources/global_hourly_reader.h"
#include "sources/iem_reader.h"
#include "sources/isd_reader.h"
#include "sources/metar_reader.h"
#include "sources/text_fields.h"

namespace sources {

namespace {

struct FormatEntry {
  Format format;
  std::string_view name;
  std::string_view title;
  std::string_view described;
};

constexpr FormatEntry kFormats[] = {
    {Format::kIsd, "isd", "ISD fixed-width", "an ISD fixed-width file"},
    {Format::kGlobalHourlyCsv, "global-hourly", "global-hourly CSV", "a global-hourly CSV file"},
    {Format::kGhcnh, "ghcnh", "GHCNh PSV", "a GHCNh PSV file"},
    {Format::kIemAsos, "iem", "IEM ASOS download", "an IEM ASOS download"},
    {Format::kMetar, "metar", "METAR/SPECI lines", "METAR/SPECI lines"},
};

// What a file of the format is, after "looks like".
std::string_view Described(Format format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry.described;
  }
  return "an ISD fixed-width file";
}

// The lines of `text`.
std::size_t CountLines(std::string_view text) {
  LineCursor cursor(text);
  std::string_view line;
  std::size_t number = 0;
  while (cursor.Next(line, number)) {
  }
  return number;
}

}  // namespace

std::optional<Format> FormatFromName(std::string_view name) {
  for (const FormatEntry& entry : kFormats) {
    if (EqualsIgnoreCase(name, entry.name)) return entry.format;
  }
  if (EqualsIgnoreCase(name, "csv")) return Format::kGlobalHourlyCsv;
  return std::nullopt;
}

std::string_view FormatName(Format format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry.name;
  }
  return "isd";
}

std::string_view FormatTitle(Format format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry.title;
  }
  return "ISD fixed-width";
}

std::optional<Format> IdentifyFormat(std::string_view text) {
  // A byte-order mark is not part of any of these formats' first field.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (IdentifyIsd(text)) return Format::kIsd;
  if (IdentifyGlobalHourly(text)) return Format::kGlobalHourlyCsv;
  if (IdentifyGhcnh(text)) return Format::kGhcnh;
  if (IdentifyIem(text)) return Format::kIemAsos;
  if (IdentifyMetar(text)) return Format::kMetar;
  return std::nullopt;
}

SourceRead ReadSourceText(std::string_view text, const std::string& name, const ReadOptions& options,
                          metcore::Diagnostics& diagnostics) {
  SourceRead read;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::optional<Format> format = options.format ? options.format : IdentifyFormat(text);
  if (!format) {
    std::string tried;
    for (const FormatEntry& entry : kFormats) {
      if (!tried.empty()) tried += ", ";
      tried += entry.title;
    }
    read.error = "the content is in none of the formats read (tried " + tried +
                 "); give the format with --format if it is one of them";
    diagnostics.Error({name, 0, 0}, read.error, metcore::ExitCode::kRunTime);
    return read;
  }
  read.format = *format;
  // Room for a report per line, made once: a year grown by doubling would
  // hold up to twice its reports, and copy them on each step.
  read.observations.reserve(CountLines(text));
  switch (*format) {
    case Format::kIsd: ReadIsd(text, name, diagnostics, read); break;
    case Format::kGlobalHourlyCsv: ReadGlobalHourly(text, name, diagnostics, read); break;
    case Format::kGhcnh: ReadGhcnh(text, name, diagnostics, read); break;
    case Format::kIemAsos: ReadIem(text, name, diagnostics, read); break;
    case Format::kMetar: ReadMetar(text, name, options, diagnostics, read); break;
  }
  // A format given that is not the file's: most lines malformed, and the
  // content recognised as another format. One message says so, in place of
  // judging the share of malformed lines.
  if (options.format && read.error.empty() && read.malformed > 0 && 2 * read.malformed > read.lines) {
    const std::optional<Format> looks = IdentifyFormat(text);
    if (looks && *looks != *options.format) {
      read.error = std::to_string(read.malformed) + " of " + std::to_string(read.lines) + " lines cannot be read as " +
                   std::string(FormatTitle(*options.format)) + ": the content looks like " +
                   std::string(Described(*looks)) + "; try --format " + std::string(FormatName(*looks)) +
                   " or leave --format out";
      diagnostics.Error({name, 0, 0}, read.error, metcore::ExitCode::kDataError);
    }
  }
  return read;
}

SourceRead ReadSource(const std::string& path, const ReadOptions& options, metcore::Diagnostics& diagnostics) {
  metcore::InputText input = metcore::ReadInputFile(path, options.max_input_bytes);
  if (!input.error.empty()) {
    SourceRead read;
    if (options.format) read.format = *options.format;
    read.error = metcore::InputErrorText(input, "the file");
    diagnostics.Error({path, 0, 0}, read.error, input.code);
    return read;
  }
  return ReadSourceText(input.text, path, options, diagnostics);
}

}  // namespace sources
