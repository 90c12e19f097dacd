// Decimal whole numbers and fractions on the command line.
#include "metprep/number_options.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace metprep {

// Validates numbers as text before CLI11 converts them, so that the accepted spelling and range
// are decided here. Decimal also rewrites the text, which is why it is attached with transform,
// while AddFraction only inspects it and uses check. In both, an empty result string means
// accepted and any other is the error message.
CLI::Validator Decimal(long long low, long long high) {
  const bool any = low == INT_MIN && high == INT_MAX;
  const std::string range = any ? "in decimal" : "from " + std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        std::string_view digits = text;
        // std::from_chars takes a minus sign but no plus, so a leading plus is removed first.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        long long value = 0;
        const char* end = digits.data() + digits.size();
        const auto [stop, fault] = std::from_chars(digits.data(), end, value);
        // Parsing must reach the end of the text: "0x10" stops at the x and is refused. A number
        // too large for a long long sets fault.
        if (digits.empty() || fault != std::errc() || stop != end || !(value >= low && value <= high)) {
          return "'" + text + "' is not a whole number " + range;
        }
        // "00164" becomes "164", which CLI11 cannot take for octal.
        text = std::to_string(value);
        return "";
      },
      any ? std::string() : std::to_string(low) + " to " + std::to_string(high), "DECIMAL");
}

CLI::Option* AddFraction(CLI::App& command, const std::string& name, double& target, const std::string& description) {
  return command.add_option(name, target, description)
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, fault] = std::from_chars(text.data(), end, value);
            // Written as a negated range test because comparisons with nan are false: from_chars
            // accepts "nan", and "value < 0 || value > 1" would let it through.
            if (text.empty() || fault != std::errc() || stop != end || !(value >= 0.0 && value <= 1.0)) {
              return "'" + text + "' is not a fraction from 0 to 1";
            }
            return "";
          },
          "0 to 1", "FRACTION"))
      ->type_name("FRACTION");
}

}  // namespace metprep
