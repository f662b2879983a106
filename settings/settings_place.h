#pragma once
// Where the settings file lives. An installed program (one under the install
// prefix, /usr or /usr/local) keeps them in the user's configuration folder,
// $XDG_CONFIG_HOME/rastline2/rastline2.Ini ($HOME/.config when the variable
// is unset, empty or relative), whoever runs it, root too: a file beside it
// would belong to no package and be shared by every user. A program run from
// a folder of its own (a build folder, an unpacked copy) uses the file beside
// it whenever this user can keep it there: the file exists and may be
// written, or it is missing and the folder lets this user create it;
// otherwise the configuration folder, where a file beside the program, when
// there is one, is the starting point of a new one.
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

// Whether programPath lies inside installPrefix, /usr or /usr/local.
bool isInstalledProgram(const QString& programPath, const QString& installPrefix);

// The rule above, for the program at programPath, with the environment's
// XDG_CONFIG_HOME and HOME (empty when unset). Pure: what exists and what is
// writable comes from probe. Without a usable HOME or XDG_CONFIG_HOME it
// stays beside the program.
SettingsPlace chooseSettingsPlace(const QString& programPath, bool installed, const QString& xdgConfigHome,
                                  const QString& home, const PathProbe& probe);

// The rule for this process: the install prefix it was built for, its
// environment (HOME unusable: the user's home in the password database), and
// the file system as this user finds it (access(2)).
SettingsPlace locateSettings(const QString& programPath);

// Makes the folder of place.file (mode 0700 for the folders it creates) and,
// when copyFrom is set, the copy; empty when done, else why not.
std::error_code prepareSettings(const SettingsPlace& place);

}  // namespace rl
