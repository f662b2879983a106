#include "settings/settings_place.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>

#include "fileio/file_store.h"
#include "settings/file_names.h"

namespace rl {
namespace {

const QString kOwnFolder = QStringLiteral("rastline2");
const QString kOwnFile = QStringLiteral("rastline2.Ini");

QString folderOfFile(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return QStringLiteral(".");
  // "/a.Ini" has its slash at 0, where left(0) would give an empty path instead of the root.
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The variables hold absolute paths or count as unset.
bool usable(const QString& path) { return path.startsWith(u'/'); }

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

PathAccess probeFileSystem(const QString& path) {
  const std::string local = localPath(path);
  struct stat status {};
  // Any failure of stat counts as missing, including a folder on the way that this user may not
  // search.
  if (::stat(local.c_str(), &status) != 0) return {};
  // Creating a file in a folder takes search permission as well as write permission.
  const int wanted = S_ISDIR(status.st_mode) ? W_OK | X_OK : W_OK;
  return {true, ::access(local.c_str(), wanted) == 0};
}

// Each missing folder of path, made for this user alone.
std::error_code makeFolders(const std::string& path) {
  // Starts at 1 so that a leading slash does not yield an empty part: "/a/b" is handled as "/a",
  // then "/a/b".
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end != path.size() && path[end] != '/') continue;
    const std::string part = path.substr(0, end);
    struct stat status {};
    if (::stat(part.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
    // EEXIST is let through because another process may have made the folder since the stat.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  return {};
}

bool inside(const QString& path, const QString& folder) {
  const QString cleanFolder = QDir::cleanPath(folder);
  return usable(cleanFolder) && path.startsWith(cleanFolder + u'/');
}

QString homeOfUser() {
  const QString home = qEnvironmentVariable("HOME");
  if (usable(home)) return home;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return QFile::decodeName(found->pw_dir);
}

}  // namespace

bool isInstalledProgram(const QString& programPath, const QString& installPrefix) {
  const QString program = QDir::cleanPath(programPath);
  // /usr/local lies inside /usr.
  return inside(program, installPrefix) || inside(program, QStringLiteral("/usr"));
}

SettingsPlace chooseSettingsPlace(const QString& programPath, bool installed, const QString& xdgConfigHome,
                                  const QString& home, const PathProbe& probe) {
  const QString beside = settingsPathFor(programPath);
  const PathAccess besideFile = installed ? PathAccess{} : probe(beside);
  if (!installed && (besideFile.exists ? besideFile.writable : probe(folderOfFile(beside)).writable))
    return {beside, {}};

  QString configHome;
  if (usable(xdgConfigHome))
    configHome = QDir::cleanPath(xdgConfigHome);
  else if (usable(home))
    configHome = QDir::cleanPath(home + QStringLiteral("/.config"));
  else
    return {beside, {}};
  const QString own = QDir::cleanPath(configHome + u'/' + kOwnFolder + u'/' + kOwnFile);
  if (besideFile.exists && !probe(own).exists) return {own, beside};
  return {own, {}};
}

SettingsPlace locateSettings(const QString& programPath) {
  return chooseSettingsPlace(programPath,
                             isInstalledProgram(programPath, QStringLiteral(RASTLINE_INSTALL_PREFIX)),
                             qEnvironmentVariable("XDG_CONFIG_HOME"), homeOfUser(), probeFileSystem);
}

std::error_code prepareSettings(const SettingsPlace& place) {
  if (const std::error_code error = makeFolders(localPath(folderOfFile(place.file)))) return error;
  if (place.copyFrom.isEmpty()) return {};
  const FileContent source = readWholeFile(localPath(place.copyFrom));
  // An unreadable source is reported instead of starting with empty settings in its place.
  if (source.state == FileState::Unreadable) return source.error;
  // Gone since it was seen: the settings start empty, as without one.
  if (source.state == FileState::Missing) return {};
  return replaceFile(localPath(place.file), source.bytes);
}

}  // namespace rl
