// Writing metprep's outputs: every file is written whole or not at all. The
// bytes go to a temporary file in the target's folder, which is renamed over
// the target only once it is whole and closed; a write that fails (a full
// disk, a file-size limit) removes the temporary file and leaves the old file
// as it was. The target is held (flock, as the three programs hold their
// outputs) from the first byte to the rename, so that a program or a run
// writing the same file at the same moment finds it in use.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace metcore {

// Writes `bytes` whole to the descriptor `fd`, going on after interruptions
// and short writes; false on failure, with errno saying why (0 when the
// system wrote nothing and gave no reason).
bool WriteAll(int fd, std::string_view bytes);

// The outputs of one run of a subcommand. Each is staged (written to its
// temporary file) and then all are committed (renamed over their targets),
// so that a failure in any leaves every target as it was. A device or a
// pipe (/dev/null, a FIFO) cannot be renamed over: it is written when
// staged. Not shared between threads.
class OutputFiles {
 public:
  // `durable`: each file is flushed to the disk before its rename and its
  // folder after it (fsync), so that the new file survives a power cut.
  explicit OutputFiles(bool durable = false) : durable_(durable) {}
  ~OutputFiles();  // removes the temporary files not committed, lets the targets go
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes `bytes` as the coming whole of `path` (never "-"). Empty on
  // success, else why not ("No space left on device", "in use by another
  // run"), the temporary file already removed.
  std::string Stage(const std::string& path, std::string_view bytes);

  // A target that could not be replaced, and why.
  struct Fault {
    std::string path;
    std::string why;
  };
  // Renames the staged files over their targets, in the order staged.
  // Nothing on success, else the first target that could not be replaced;
  // the files not yet renamed are removed.
  std::optional<Fault> Commit();

 private:
  struct Staged {
    std::string target;     // the file replaced (a link's own target)
    std::string temporary;  // empty: written in place (a device or pipe)
    int held = -1;          // the old file, held while it is replaced
    int fd = -1;            // the temporary file, held until the rename
  };
  void Release(Staged& staged, bool remove);
  bool durable_;
  std::vector<Staged> staged_;
};

// One output of a subcommand: its path ("-" or empty: not a file here),
// its bytes, and what it is ("card file", "ledger") for the message.
struct Output {
  const std::string& path;
  std::string_view bytes;
  std::string_view what;
};

// Writes every output that is a file, whole, and replaces their old files
// together: nothing on success, else the file that failed and the error's
// text (CannotWrite), every old file as it was.
std::optional<OutputFiles::Fault> WriteOutputs(std::initializer_list<Output> outputs, bool durable);

// One output written whole: staged and committed at once. Empty on
// success, else why not.
std::string WriteFileWhole(const std::string& path, std::string_view bytes, bool durable = false);

// A file named on the command line (or by a batch row): its path and what
// it is, for messages ("card file", "ledger").
struct NamedFile {
  std::string path;
  std::string what;
};

// Whether `path` is "-" or names the file behind standard output (through
// /dev/stdout, a link or a name of its own); a terminal or the null device
// is no file of its own and is not taken for it.
bool IsStandardOutput(const std::string& path);
// Whether `path` names the file behind standard error (and not "-").
bool IsStandardError(const std::string& path);

// Before anything is written: every output against every input and every
// other output, as the same file by device and inode (through links), or
// by the same full path for a file not there yet; two outputs on standard
// output are the same too. The error's text for the first output that is
// another file ("the same file as IN, the card file, which it would write
// over; ..."), with that output's path; nothing when each is its own.
std::optional<OutputFiles::Fault> OutputClash(const std::vector<NamedFile>& inputs,
                                              const std::vector<NamedFile>& outputs);

// The text of an error about an output that was not written, after
// "PATH: error: ": "cannot write the WHAT: WHY; nothing was written to it,
// a file of that name is as it was; ..." with what to do.
std::string CannotWrite(std::string_view what, std::string_view why);

}  // namespace metcore
