// Whole writes: a temporary file beside the target, renamed over it when
// whole; the target held meanwhile.
#include "metcore/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace metcore {

namespace {

// WriteAll sets errno to 0 when the system wrote nothing and gave no reason, so 0 must not go to
// strerror, which would call it a success.
std::string Why(int error) { return error != 0 ? std::strerror(error) : "nothing was written"; }

// The folder of `path`, "." for a bare name.
std::string FolderOf(const std::string& path) {
  // "out/cards.txt" gives "out", and "/cards.txt" gives "/", because cutting before a slash at 0
  // would leave an empty name.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the folder's entries (the rename) to the disk.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The result is taken before the descriptor is closed, so the close has no part in it.
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// What a file is, to tell two names of one file apart from two files.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  // Stays empty for "-" on a pipe or a terminal, and Same never matches an empty path.
  std::string path;  // the full path, links resolved, of a file not there
  bool standard_output = false;
};

// Device and inode identify a file that exists, whichever link or hard link names it. A file not
// there yet has neither, so its full path stands in for them.
Identity IdentityOf(const std::string& path, bool output) {
  Identity identity;
  struct stat info {};
  if (path == "-") {
    // Standard output (of an output) or input: the file behind it, if any.
    identity.standard_output = output;
    // Only a regular file gets an identity here. A pipe or a terminal behind "-" stays as not
    // existing.
    if (::fstat(output ? 1 : 0, &info) == 0 && S_ISREG(info.st_mode)) {
      identity.exists = true;
      identity.device = info.st_dev;
      identity.inode = info.st_ino;
    }
    return identity;
  }
  if (::stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  std::error_code error;
  // The part of the path that exists has its links resolved and the rest is only tidied, so
  // "new.txt" and "./new.txt" come out equal before either file is created.
  identity.path = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error).string();
  if (error) identity.path = path;
  return identity;
}

bool Same(const Identity& a, const Identity& b) {
  // Two outputs on standard output clash even on a pipe or terminal, where there is no device and
  // inode to compare.
  if (a.standard_output && b.standard_output) return true;
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return !a.path.empty() && a.path == b.path;
}

// Whether `path` is the file behind descriptor `fd`, a device apart.
bool IsFileBehind(const std::string& path, int fd) {
  struct stat named {};
  struct stat behind {};
  // stat follows links, so /dev/stdout redirected to a file matches that file's own name.
  // Character devices are left out, or two uses of /dev/null would count as one file.
  return path != "-" && ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &behind) == 0 && !S_ISCHR(named.st_mode) &&
         named.st_dev == behind.st_dev && named.st_ino == behind.st_ino;
}

}  // namespace

bool IsStandardOutput(const std::string& path) { return path == "-" || IsFileBehind(path, 1); }

bool IsStandardError(const std::string& path) { return IsFileBehind(path, 2); }

std::optional<OutputFiles::Fault> OutputClash(const std::vector<NamedFile>& inputs,
                                              const std::vector<NamedFile>& outputs) {
  std::vector<Identity> input_identities, output_identities;
  // Kept in the order of `inputs`, so that index k below finds both the identity and the name for
  // the message.
  for (const NamedFile& input : inputs) input_identities.push_back(IdentityOf(input.path, false));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& output = outputs[i];
    output_identities.push_back(IdentityOf(output.path, true));
    const Identity& identity = output_identities.back();
    // Inputs come before the earlier outputs, so an output that clashes with both is reported as
    // overwriting the input.
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      if (!Same(identity, input_identities[k])) continue;
      return OutputFiles::Fault{output.path, "the same file as " + inputs[k].path + ", the " + inputs[k].what +
                                                 ", which the " + output.what +
                                                 " would be written over; give each file a name of its own"};
    }
    // Looking only at earlier outputs tests each pair once and never an output against itself; the
    // later of the two is the one reported.
    for (std::size_t k = 0; k < i; ++k) {
      if (!Same(identity, output_identities[k])) continue;
      const std::string where = output.path == "-" ? "standard output" : "the same file as " + outputs[k].path;
      return OutputFiles::Fault{output.path, where + ", where the " + outputs[k].what + " goes too; give the " +
                                                 output.what + " a name of its own"};
    }
  }
  return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // A signal before any byte was written is no failure; the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes does not set errno, so an old value there would give a false reason.
      if (written == 0) errno = 0;
      return false;
    }
    // After a short write only the rest is sent: 4 of 10 bytes written leaves 6 for the next
    // round.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

OutputFiles::~OutputFiles() {
  // After Commit the list is empty and nothing happens. On an early return before it, this is what
  // removes the temporary files.
  for (Staged& staged : staged_) Release(staged, true);
}

// Can be called again on the same entry: the name is emptied and both descriptors become -1, so
// nothing is unlinked or closed twice. Its calls may change errno, so callers save the reason
// first.
void OutputFiles::Release(Staged& staged, bool remove) {
  if (remove && !staged.temporary.empty()) ::unlink(staged.temporary.c_str());
  staged.temporary.clear();
  if (staged.fd >= 0) ::close(staged.fd);
  if (staged.held >= 0) ::close(staged.held);
  staged.fd = staged.held = -1;
}

std::string OutputFiles::Stage(const std::string& path, std::string_view bytes) {
  Staged staged;
  staged.target = path;
  // Through a link to the file it names: the link stays, the file is replaced.
  struct stat link {};
  // lstat looks at the link itself, where stat would already have followed it.
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) staged.target = resolved;
  }
  struct stat info {};
  const bool exists = ::stat(staged.target.c_str(), &info) == 0;
  // ENOENT only means a new file. Any other error, such as a folder that may not be searched, ends
  // the staging.
  if (!exists && errno != ENOENT) return Why(errno);
  // CannotWrite chooses its advice by the opening words of this text and of the "in use" text
  // below; change them together.
  if (exists && S_ISDIR(info.st_mode)) return "is a folder, not a file";

  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a pipe takes the bytes as they come.
    const int fd = ::open(staged.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Why(errno);
    std::string error;
    if (!WriteAll(fd, bytes)) error = Why(errno);
    // The first error is kept. An interrupted close is not counted as a failed write.
    if (::close(fd) != 0 && error.empty() && errno != EINTR) error = Why(errno);
    // Goes on the list with an empty `temporary`, which tells Commit that there is nothing to
    // rename.
    if (error.empty()) staged_.push_back(std::move(staged));
    return error;
  }

  if (exists) {
    // The old file: writable (a file made read-only is not replaced), and
    // not held by another writer.
    staged.held = ::open(staged.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (staged.held < 0) return Why(errno);
    // LOCK_NB fails at once instead of waiting for the other writer. The lock belongs to this
    // opening of the file, so staging one existing target twice in the same object also finds it
    // in use.
    if (::flock(staged.held, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      Release(staged, false);
      return error == EWOULDBLOCK ? "in use by another run, which holds it while it writes" : Why(error);
    }
  }

  // The temporary file goes in the target's own folder because rename cannot move a file to
  // another file system.
  const std::string folder = FolderOf(staged.target);
  const std::size_t slash = staged.target.rfind('/');
  const std::string name = slash == std::string::npos ? staged.target : staged.target.substr(slash + 1);
  std::random_device entropy;
  // O_EXCL refuses a name already taken, and only that refusal leads to another number, up to 100
  // tries. For out/cards.txt and the number 42 the name is out/.cards.txt.42.tmp.
  for (int attempt = 0; attempt < 100 && staged.fd < 0; ++attempt) {
    staged.temporary = folder + "/." + name + "." + std::to_string(entropy() % 1000000000U) + ".tmp";
    staged.fd = ::open(staged.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (staged.fd < 0 && errno != EEXIST) break;
  }
  if (staged.fd < 0) {
    // Saved before Release, whose close may change errno. The name is dropped because no file was
    // created under it here.
    const int error = errno;
    staged.temporary.clear();
    Release(staged, false);
    return Why(error);
  }
  ::flock(staged.fd, LOCK_EX | LOCK_NB);
  std::string error;
  // The old file's permissions carry over to the new one.
  if (exists && ::fchmod(staged.fd, info.st_mode & 07777) != 0) error = Why(errno);
  // Each step runs only if those before it succeeded, so `error` keeps the first reason.
  if (error.empty() && !WriteAll(staged.fd, bytes)) error = Why(errno);
  // The bytes must reach the disk before the rename, or a power cut could leave the target's name
  // on an incomplete file.
  if (error.empty() && durable_ && ::fsync(staged.fd) != 0) error = Why(errno);
  if (!error.empty()) {
    Release(staged, true);
    return error;
  }
  // Staged has no destructor, so the moved-from copy closes nothing; the entry in the list now
  // owns both descriptors, open until Commit or the destructor.
  staged_.push_back(std::move(staged));
  return "";
}

std::optional<OutputFiles::Fault> OutputFiles::Commit() {
  std::optional<Fault> failure;
  for (Staged& staged : staged_) {
    // Entries written in place have nothing to rename. After a failure the rest are only released:
    // if the second of three fails, the third's temporary file is removed and its target is not
    // touched.
    if (staged.temporary.empty() || failure) {
      Release(staged, true);
      continue;
    }
    // A file system reports some write faults only when the file is closed.
    const int fd = staged.fd;
    // Cleared before the close so that Release does not close the same number again.
    staged.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      failure = Fault{staged.target, Why(errno)};
    } else if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
      failure = Fault{staged.target, Why(errno)};
    } else {
      // The temporary name no longer exists after the rename; emptying it keeps Release from
      // unlinking it.
      staged.temporary.clear();
      if (durable_ && !SyncFolder(FolderOf(staged.target))) failure = Fault{staged.target, Why(errno)};
    }
    // Lets the old file go only after the rename has been tried, and removes the temporary file if
    // it is still there.
    Release(staged, true);
  }
  staged_.clear();
  return failure;
}

std::optional<OutputFiles::Fault> WriteOutputs(std::initializer_list<Output> outputs, bool durable) {
  OutputFiles files(durable);
  for (const Output& output : outputs) {
    if (output.path.empty() || output.path == "-") continue;
    // Returning here destroys `files`, which removes the temporary files of the outputs staged
    // before this one.
    if (const std::string error = files.Stage(output.path, output.bytes); !error.empty()) {
      return OutputFiles::Fault{output.path, CannotWrite(output.what, error)};
    }
  }
  std::optional<OutputFiles::Fault> fault = files.Commit();
  // A Fault from Commit carries the path but not what the output is, so the message says just
  // "file".
  if (fault) fault->why = CannotWrite("file", fault->why);
  return fault;
}

// Returns the bare reason, without the wording that CannotWrite puts around it.
std::string WriteFileWhole(const std::string& path, std::string_view bytes, bool durable) {
  OutputFiles files(durable);
  const std::string error = files.Stage(path, bytes);
  if (!error.empty()) return error;
  const std::optional<OutputFiles::Fault> fault = files.Commit();
  return fault ? fault->why : "";
}

std::string CannotWrite(std::string_view what, std::string_view why) {
  std::string_view remedy = "check the folder and the free space";
  // The reason arrives as text only, so the advice is chosen by matching Stage's own phrases and
  // the strerror texts that Why returns.
  if (why.rfind("in use", 0) == 0) remedy = "let the other run end first, or give another name";
  else if (why.rfind("is a folder", 0) == 0) remedy = "give the name of a file";
  else if (why == std::strerror(ENOSPC) || why == std::strerror(EFBIG) || why == std::strerror(EDQUOT))
    remedy = "free some space, or give another folder";
  else if (why == std::strerror(EACCES) || why == std::strerror(EROFS) || why == std::strerror(EPERM))
    remedy = "give a file and folder that can be written";
  return "cannot write the " + std::string(what) + ": " + std::string(why) +
         "; nothing was written to it, and a file of that name is as it was; " + std::string(remedy);
}

}  // namespace metcore
