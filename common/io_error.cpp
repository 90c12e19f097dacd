// Run-time error texts and report formatting.
#include "common/io_error.h"

#include <cmath>
#include <cstdio>

namespace common {

// Turns error numbers and statements into the fixed wording of run-time error reports, and guards
// the square root. A RunTimeError builds its whole report once, at construction, from the two
// lookups here. The math error has a constant report of its own, raised through the checked root.
std::string_view ErrorMessage(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::kIntegerOverflow: return "INTEGER overflow on input";
    case ErrorNumber::kInvalidInteger: return "invalid INTEGER";
    case ErrorNumber::kInvalidReal: return "invalid REAL";
    case ErrorNumber::kRealOverflow: return "REAL math overflow";
    case ErrorNumber::kTerminalBufferOverflow: return "terminal buffer overflow";
    case ErrorNumber::kAlreadyConnected: return "file already connected to a different unit";
    case ErrorNumber::kAccessNotAllowed: return "access not allowed";
    case ErrorNumber::kFileNotFound: return "file not found";
    case ErrorNumber::kTooManyOpenFiles: return "too many open files";
    case ErrorNumber::kTooManyUnits: return "too many units connected";
    case ErrorNumber::kIllegalStructure: return "illegal structure for unformatted file";
    case ErrorNumber::kNoSpace: return "no space left on device";
    case ErrorNumber::kEndOfFile: return "end of file encountered";
    case ErrorNumber::kTooManyBytesRead: return "too many bytes read from unformatted record";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an int.
  return "unknown error";
}

namespace {

// Each text opens a parenthesis that Report closes after the file name.
std::string_view StatementText(Statement statement) {
  switch (statement) {
    case Statement::kRead: return ": READ(";
    case Statement::kWrite: return ": WRITE(";
    case Statement::kOpen: return ": OPEN(";
    case Statement::kClose: return ": CLOSE(";
  }
  return ": (";
}

}  // namespace

RunTimeError::RunTimeError(ErrorNumber number, Statement statement, std::string file_name)
    : number_(number), statement_(statement), file_name_(std::move(file_name)) {
  // Built here, once the members it reads are set, because what() is noexcept and returns a
  // pointer into this stored string.
  what_ = Report();
}

std::string RunTimeError::Report() const {
  std::string report = "\r\nrun-time error F";
  // The enumerator's own value is printed, so kInvalidReal gives F6103; renumbering the enum
  // changes the report.
  report += std::to_string(static_cast<int>(number_));
  report += StatementText(statement_);
  report += file_name_;
  report += ")\r\n- ";
  report += ErrorMessage(number_);
  report += "\r\n";
  return report;
}

std::string MathDomainError::Report() {
  return "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n";
}

double CheckedSqrt(double x) {
  // Negative zero compares equal to 0.0, so it passes.
  if (!(x >= 0.0)) throw MathDomainError();  // negative, or NaN
  return std::sqrt(x);
}

}  // namespace common
