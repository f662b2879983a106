#pragma once
// Whole-file reads and all-or-nothing replacement of the settings file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace rl {

enum class FileState {
  Read,        // bytes hold the whole file
  Missing,     // nothing at the path (or its folder is missing)
  Unreadable,  // something is there but cannot be read as a regular file
};

struct FileContent {
  FileState state = FileState::Missing;
  QByteArray bytes;
};

// Reads the regular file at path. Never blocks on FIFOs or devices: anything
// but a regular file is Unreadable.
FileContent ReadWholeFile(const QString& path);

// Replaces the file at path (following a symbolic link to its target) by
// bytes: they go to a new file in the same folder, which is written fully,
// flushed to disk and renamed over the old one, keeping the old file's
// permissions (a new file gets 0666 less the umask). An existing file that is
// read-only for this process, or is no regular file, is left alone. On any
// failure the new file is removed, the old one is untouched, and the result
// is false.
bool ReplaceFile(const QString& path, QByteArrayView bytes);

}  // namespace rl
