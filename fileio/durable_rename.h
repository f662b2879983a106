#pragma once
// The last step of writing a file under a temporary name: putting it in the
// place of the final one so that, whatever happens, the final name holds
// either what it held before or the whole new file, also after a crash.
#include <optional>
#include <string>

namespace rl {

struct RenameFailure {
  enum class Step {
    Flush,   // the file's data did not reach the disk
    Rename,  // the file could not be put in place
  };
  Step step;
  int error;  // errno
};

// Flushes the written file open at fd to disk, renames from over to, and
// flushes the folder of to so that the rename itself lasts (a folder that
// refuses that still holds the whole file: no failure). nullopt when done.
//
// An empty from stands for a file made with O_TMPFILE: it gets a fresh name
// beside to just before the rename (so that a writer killed before leaves
// nothing behind), which goes again should the rename fail. A named from is
// left where it is on failure.
std::optional<RenameFailure> renameDurably(int fd, const std::string& from, const std::string& to);

}  // namespace rl
