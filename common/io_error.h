// Run-time error numbers, their fixed message texts, and the exceptions that
// carry an error from library code up to the one place that ends the run.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace common {

enum class ErrorNumber : int {
  kIntegerOverflow = 6100,
  kInvalidInteger = 6101,
  kInvalidReal = 6103,
  kRealOverflow = 6104,
  kTerminalBufferOverflow = 6407,
  kAlreadyConnected = 6413,
  kAccessNotAllowed = 6414,
  kFileNotFound = 6416,
  kTooManyOpenFiles = 6417,
  kTooManyUnits = 6418,
  kIllegalStructure = 6419,
  kNoSpace = 6422,
  kEndOfFile = 6501,
  kTooManyBytesRead = 6508,
};

// The message text shown on the second line of a run-time error report.
std::string_view ErrorMessage(ErrorNumber number);

// The statement that was running when an error was met.
enum class Statement { kRead, kWrite, kOpen, kClose };

// A run-time I/O or conversion error, tied to a statement and a file name.
class RunTimeError : public std::exception {
 public:
  RunTimeError(ErrorNumber number, Statement statement, std::string file_name);

  ErrorNumber number() const { return number_; }
  Statement statement() const { return statement_; }
  const std::string& file_name() const { return file_name_; }

  // The exact bytes written to standard error:
  // CR LF "run-time error F6501: READ(name)" CR LF "- end of file encountered" CR LF
  std::string Report() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorNumber number_;
  Statement statement_;
  std::string file_name_;
  std::string what_;
};

// A field conversion failure, raised by the pure conversion routines; the
// runtime turns it into a RunTimeError naming the statement and the file.
class ConversionError : public std::exception {
 public:
  explicit ConversionError(ErrorNumber number) : number_(number) {}
  ErrorNumber number() const { return number_; }
  const char* what() const noexcept override { return "field conversion error"; }

 private:
  ErrorNumber number_;
};

// The square root of a negative number in the solar geometry: the sun does
// not rise or set on that day at that latitude.
class MathDomainError : public std::exception {
 public:
  // CR LF "run-time error M6201: MATH" CR LF "- sqrt: DOMAIN error" CR LF
  static std::string Report();
  const char* what() const noexcept override { return "sqrt: DOMAIN error"; }
};

// Square root that raises MathDomainError for a negative argument.
double CheckedSqrt(double x);

// Thrown by a stop after its message has been written; carries the exit code.
struct StopRequest {
  int exit_code;
};

}  // namespace common
