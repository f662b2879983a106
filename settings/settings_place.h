#pragma once
// Where the settings file lives. The file beside the program is used whenever
// this user can keep it there: the file exists and may be written, or it is
// missing and the program's folder lets this user create it. Otherwise (an
// installed program in a system folder) the settings live in
// $XDG_CONFIG_HOME/rastline2/rastline2.Ini ($HOME/.config when the variable
// is unset, empty or relative), and a file beside the program, when there is
// one, is the starting point of a new one there.
#include <QString>
#include <functional>
#include <system_error>

namespace rl {

// What a probe of a path finds, for this user.
struct PathAccess {
  bool exists = false;
  // A file: this user may write it; a folder: this user may create files in it.
  bool writable = false;
};
using PathProbe = std::function<PathAccess(const QString& path)>;

struct SettingsPlace {
  QString file;  // read and written
  // Not empty: file does not exist yet and starts as a copy of this one.
  QString copyFrom;

  // What to read while the copy has not been made: the same content.
  const QString& readFrom() const { return copyFrom.isEmpty() ? file : copyFrom; }
  friend bool operator==(const SettingsPlace&, const SettingsPlace&) = default;
};

// The rule above, for the program at programPath, with the environment's
// XDG_CONFIG_HOME and HOME (empty when unset). Pure: what exists and what is
// writable comes from probe. Without a usable HOME or XDG_CONFIG_HOME it
// stays beside the program.
SettingsPlace chooseSettingsPlace(const QString& programPath, const QString& xdgConfigHome,
                                  const QString& home, const PathProbe& probe);

// The rule for this process: its environment, and the file system as this
// user finds it (access(2)).
SettingsPlace locateSettings(const QString& programPath);

// Makes the folder of place.file (mode 0700 for the folders it creates) and,
// when copyFrom is set, the copy; empty when done, else why not.
std::error_code prepareSettings(const SettingsPlace& place);

}  // namespace rl
