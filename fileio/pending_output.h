#pragma once
// A file written under a temporary name beside its final one and renamed
// over it only when complete, so that the final name never holds a partial
// file: a failed or stopped writer leaves nothing, a finished one replaces
// what was there in one step. As a file opened for writing would: a symbolic
// link is written through (its final target replaced, the link kept), a file
// this process may not write is refused, and a replaced file keeps its mode
// and, as far as this process may give them, its owner and group. Messages
// name the final file: the temporary name is never the user's.
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace rl {

class PendingOutput {
 public:
  // Creates the empty file ".NAME.rl-XXXXXX" in the folder of finalPath, or
  // of the final target when finalPath is a symbolic link (NAME its file
  // name, cut short as temporaryNameFor says), exclusively, mode 0666 less
  // the umask. Paths in the file system's encoding. Throws FileError
  // (fileio/file_error.h): ("write", outputNameProblem) first, ("replace",
  // EACCES or EPERM) when an existing final file may not be written.
  explicit PendingOutput(std::string finalPath);
  // Removes the temporary file unless it was committed.
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  const std::string& temporaryPath() const { return temporary_; }
  const std::string& finalPath() const { return final_; }

  // Gives the temporary file the owner, group and mode of the file it
  // replaces, if any, flushes it (closed) to disk, renames it over the final
  // name (or target) and flushes the folder (fileio/durable_rename.h). Throws
  // FileError, also when what is now at the final name is no regular file;
  // the temporary file then goes with this object.
  void commit();

 private:
  std::string final_;
  std::string target_;  // final_ with its symbolic links followed
  std::string temporary_;
  bool committed_ = false;
};

// The longest file name (one path component) the file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The temporary name for a final name, with the given six-character tag.
// NAME is cut short, never inside a UTF-8 sequence, where the whole would
// exceed kMaxFileNameBytes, so that it fits whenever the final name does.
std::string temporaryNameFor(const std::string& finalPath, const std::string& tag);

// Why PendingOutput cannot write finalPath, as far as can be told before
// anything is made: a name the file system cannot take (a component over
// kMaxFileNameBytes, or the name, its final target or its temporary name
// over PATH_MAX: ENAMETOOLONG), a chain of links that does not end (ELOOP) or
// another reason the name cannot be looked up, or something there that is no
// regular file (fileio/file_kind.h). Empty when none.
std::error_code outputNameProblem(const std::string& finalPath);

// True for a name that temporaryNameFor makes: "." NAME ".rl-" and six
// letters or digits.
bool isTemporaryName(std::string_view fileName);

// The regular files in folder with temporary names: those of writers killed
// before their commit, or of writers still at work (other processes, other
// machines sharing the folder). 0 for a folder that cannot be read.
std::size_t countTemporaryFiles(const std::string& folder);

}  // namespace rl
