// Console and file side of unpakr: the dialogue and each option's record loop.
#include "unpakr/unpakr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/io_error.h"
#include "unpakr/cd144_record.h"
#include "unpakr/compressed_record.h"
#include "unpakr/edit_option.h"
#include "unpakr/expansion_option.h"

namespace unpakr {

namespace {

// Reads the next compressed line into `record`; false at the end of the
// file, which ends either option normally. Every field is set afresh.
bool ReadCompressedRecord(common::Runtime& runtime, CompressedRecord& record) {
  bool comma = false;
  std::optional<std::string_view> line = runtime.ReadLine(kCompressedUnit, common::AtEnd::kBranch, comma);
  if (!line) return false;
  try {
    ParseCompressedRecord(*line, comma, record);
  } catch (const common::ConversionError& error) {
    throw common::RunTimeError(error.number(), common::Statement::kRead, runtime.FileName(kCompressedUnit));
  }
  return true;
}

std::int32_t ReadOption(common::Runtime& runtime) {
  std::int32_t answer = 0;
  const std::vector<common::InTarget> targets = {&answer};
  runtime.Read(kKeyboardUnit, AnswerLayout(), targets);
  return answer;
}

}  // namespace

void RunUnpakr(common::Runtime& runtime) {
  runtime.Write(kScreenUnit, HelpLayout());
  runtime.Write(kScreenUnit, OptionPromptLayout());
  if (ReadOption(runtime) == kExpansionAnswer) {
    RunExpansionOption(runtime);
  } else {
    RunEditOption(runtime);
  }
}

void RunEditOption(common::Runtime& runtime) {
  bool starred_line_written = false;
  // The heading comes before the first read, so a prompt for the
  // compressed file's name appears below it.
  runtime.Write(kScreenUnit, EditHeadingLayout());
  CompressedRecord record;
  while (ReadCompressedRecord(runtime, record)) {
    for (std::string_view message : MissingValueMessages(record)) {
      const std::vector<common::OutValue> values = ReportLineValues(record, message);
      runtime.Write(kScreenUnit, ReportLineLayout(), values);
      if (message == kOpaqueMissingStarred) starred_line_written = true;
    }
  }
  if (starred_line_written) runtime.Write(kScreenUnit, ClosingNoteLayout());
}

void RunExpansionOption(common::Runtime& runtime) {
  CompressedRecord record;
  // An empty compressed file ends the run before unit 8 is ever used.
  if (!ReadCompressedRecord(runtime, record)) return;
  const std::vector<common::OutValue> progress = ProgressValues(record);
  runtime.Write(kScreenUnit, ProgressLayout(), progress);
  std::string card;
  do {
    Cd144Fields fields;
    try {
      fields = ExpandRecord(record);
    } catch (const common::ConversionError& error) {
      // The bad text came from the compressed file, so the report names it.
      throw common::RunTimeError(error.number(), common::Statement::kRead,
                                 runtime.FileName(kCompressedUnit));
    }
    FormatCd144Line(fields, card);
    runtime.WriteLine(kSurfaceUnit, card);
  } while (ReadCompressedRecord(runtime, record));
}

}  // namespace unpakr
