#pragma once
// Whole-file reads and whole-file replacement, for a file that must never be
// seen half written (the settings file). Paths are in the file system's
// encoding.
#include <string>
#include <string_view>
#include <system_error>

namespace rl {

enum class FileState {
  Read,        // bytes hold the whole file
  Missing,     // nothing at the path (or its folder is missing)
  Unreadable,  // something is there but cannot be read as a regular file
};

struct FileContent {
  FileState state = FileState::Missing;
  std::string bytes;
  std::error_code error;  // why, when Unreadable
};

// Reads the regular file at path. Never blocks on FIFOs or devices: anything
// but a regular file is Unreadable.
FileContent readWholeFile(const std::string& path);

// Replaces the file at path by bytes; an empty error_code when done, else why
// not. Symbolic links are followed to their final target, which is created
// when it does not exist yet; the links stay links.
//
// Normally bytes go to a new file in the target's folder, which is written
// fully, flushed to disk and renamed over the old one, keeping the old file's
// permissions (a new file gets 0666 less the umask): all or nothing. Where
// the folder refuses a new file (or the rename) but the existing file is
// writable, the file is rewritten in place instead: the whole content, then
// flushed to disk; should that break off, the old content is put back.
//
// An existing file that is read-only for this process, or is no regular file,
// is left alone. On any failure no new file remains and the old one is as it
// was.
std::error_code replaceFile(const std::string& path, std::string_view bytes);

}  // namespace rl
