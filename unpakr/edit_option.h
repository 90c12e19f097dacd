// Start-up dialogue records and the edit option's completeness report.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "common/layout.h"
#include "unpakr/compressed_record.h"

namespace unpakr {

// Screen and keyboard units.
inline constexpr int kScreenUnit = 6;
inline constexpr int kKeyboardUnit = 5;

// The answer that selects the expansion option; every other value edits.
inline constexpr int kExpansionAnswer = 1;

// The help text, one screen record each after three blanks (the first of
// which is carriage control). Trailing blanks belong to the text.
inline constexpr std::array<std::string_view, 9> kHelpTexts = {
    "This program reads the TALON BBS compressed meteorological surface",
    "data file.  The program will (1) edit the file for completeness or",
    "(2) convert the file to National Weather Service CD144 format.  For  ",
    "option (1), a report will be produced on the screen and for option",
    "(2) a file will be created that contains the expanded file.  Also ",
    "for option (2), missing ocurrences of \"opaque cloud cover\" will be ",
    "filled where possible.  For a detailed description of the functions",
    "of this program read the text file UNPAKR.RME accompanying this",
    "program.",
};

inline constexpr std::string_view kEditPrompt = "     * * * TYPE 0 FOR EDIT OPTION        ";
inline constexpr std::string_view kExpansionPrompt = "           TYPE 1 FOR EXPANSION OPTION:  ";

// The 28-character messages of the completeness report.
inline constexpr std::string_view kCeilingMissing = "  CEILING HEIGHT MISSING    ";
inline constexpr std::string_view kWindDirectionMissing = "  WIND DIRECTION MISSING    ";
inline constexpr std::string_view kWindSpeedMissing = "  WIND SPEED MISSING        ";
inline constexpr std::string_view kTemperatureMissing = "  TEMPERATURE MISSING       ";
// Starred: the opaque cover can be derived from the total cover or ceiling.
inline constexpr std::string_view kOpaqueMissingStarred = " *OPAQUE CLOUD COVER MISSING";
inline constexpr std::string_view kOpaqueMissing = "  OPAQUE CLOUD COVER MISSING";

// The nine help records.
const common::Layout& HelpLayout();
// An empty record, then the two lines of the option prompt.
const common::Layout& OptionPromptLayout();
// The answer: a whole number in the first column.
const common::Layout& AnswerLayout();

// The report's column heading.
const common::Layout& EditHeadingLayout();
// One report line: station I5.5, year, month, day and hour I2.2, message A28.
const common::Layout& ReportLineLayout();
// The values of ReportLineLayout for one record and message.
std::vector<common::OutValue> ReportLineValues(const CompressedRecord& record,
                                               std::string_view message);
// A blank record, then the note that the starred opaque covers will be
// derived by the expansion option.
const common::Layout& ClosingNoteLayout();

// The messages for one record, in the order of the tests: ceiling, wind
// direction, wind speed, temperature, opaque cover. A missing total cover is
// never reported on its own.
std::vector<std::string_view> MissingValueMessages(const CompressedRecord& record);

}  // namespace unpakr
