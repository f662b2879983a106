/*
 * Checks path functions that work on the text alone: changeFileExt swaps or appends an extension,
 * and settingsPathFor derives the .Ini path from the program's path.
 */
#include "settings/file_names.h"

#include <gtest/gtest.h>

namespace rl {
namespace {

TEST(FileNames, ChangeFileExtReplacesOnlyTheLastExtensionOfTheName) {
  struct Case {
    const char* name;
    const char* ext;
    const char* expected;
  };
  // Only the last period of the last path component counts, so plan.v2.tif keeps its .v2.
  const Case cases[] = {
      {"/opt/rl/rastline2", ".Ini", "/opt/rl/rastline2.Ini"},
      {"/opt/rl/Rastline2.exe", ".Ini", "/opt/rl/Rastline2.Ini"},
      {"/opt/rl/plan.v2.tif", ".dxf", "/opt/rl/plan.v2.dxf"},
      {"/opt/rl.d/rastline2", ".Ini", "/opt/rl.d/rastline2.Ini"},  // period in a folder only
      {"plan.", ".dxf", "plan.dxf"},
      {"plan", ".dxf", "plan.dxf"},
      {"", ".dxf", ".dxf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(changeFileExt(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)),
              QString::fromUtf8(c.expected))
        << c.name;
}

TEST(FileNames, SettingsFileSitsBesideTheExecutable) {
  EXPECT_EQ(settingsPathFor(QStringLiteral("/usr/local/bin/rastline2")),
            QStringLiteral("/usr/local/bin/rastline2.Ini"));
  // A folder name outside ASCII passes through unchanged, and .bin gives way to .Ini.
  EXPECT_EQ(settingsPathFor(QString::fromUtf8("/home/u/ツール/rastline2.bin")),
            QString::fromUtf8("/home/u/ツール/rastline2.Ini"));
}

}  // namespace
}  // namespace rl
