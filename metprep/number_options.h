// Number options and positionals as every subcommand declares them: whole
// numbers read as decimal whatever their leading zeros (station 00164 is
// 164, year 02020 is 2020: CLI11 alone would take a leading 0 for octal and
// 0x for hexadecimal), and fractions from 0 to 1, nan refused.
#pragma once

#include <CLI/CLI.hpp>

#include <climits>
#include <string>

namespace metprep {

// A whole number in decimal, an optional sign and digits only, within
// [low, high]; the text is rewritten without its leading zeros before CLI11
// converts it. For a list option it applies to each item.
CLI::Validator Decimal(long long low, long long high);

// Adds a whole-number option or positional `name` over `target` (an integer,
// an optional or a vector of them) read by Decimal(low, high). Without a
// range, any int: the subcommand itself says what it takes.
template <typename Target>
CLI::Option* AddInteger(CLI::App& command, const std::string& name, Target& target, const std::string& description,
                        long long low = INT_MIN, long long high = INT_MAX) {
  return command.add_option(name, target, description)->transform(Decimal(low, high))->type_name("INT");
}

// A station number: up to five digits, "164" and "00164" the same station.
template <typename Target>
CLI::Option* AddStation(CLI::App& command, const std::string& name, Target& target, const std::string& description) {
  return AddInteger(command, name, target, description, 0, 99999);
}

// A fraction from 0 to 1; nan, infinities and anything beyond are refused.
CLI::Option* AddFraction(CLI::App& command, const std::string& name, double& target, const std::string& description);

}  // namespace metprep
