// Every error the program raises on purpose is a Fault: its kind reaches the
// command line's report, its cause the logs, and its Japanese text the windows.
#include "fault/fault.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "dxf/dxf_error.h"
#include "fileio/file_error.h"
#include "imaging/image_error.h"
#include "settings/ini_file.h"
#include "settings/number_text.h"

namespace rl {
namespace {

TEST(Fault, EachErrorKeepsItsKindCauseAndText) {
  struct Case {
    std::function<void()> raise;
    FaultKind kind;
    const char* name;
    const char* cause;
    const char* userText;
  };
  const Case cases[] = {
      {[] { throw ImageError(ImageFault::Truncated, 5120); }, FaultKind::Image, "image",
       "cannot read: the data ends at row 5120", "読み込めません: 行 5120 でデータが終わっています"},
      {[] { throw DxfError(DxfAction::Write, "/d/plan.dxf", "No space left on device"); }, FaultKind::Dxf,
       "dxf", "Cannot write /d/plan.dxf: No space left on device",
       "DXFファイルに書き込めません: /d/plan.dxf (No space left on device)"},
      {[] { throw DxfError(DxfAction::Create, "/d/plan.dxf", "Permission denied"); }, FaultKind::Dxf, "dxf",
       "Cannot create /d/plan.dxf: Permission denied",
       "DXFファイルを作成できません: /d/plan.dxf (Permission denied)"},
      {[] { throw SettingsError("/p/rastline2.Ini", "Read-only file system"); }, FaultKind::Settings,
       "settings", "Unable to write to /p/rastline2.Ini: Read-only file system",
       "設定ファイルに書き込めません: /p/rastline2.Ini (Read-only file system)"},
      {[] { strToFloat(QStringLiteral("abc")); }, FaultKind::Usage, "usage",
       "'abc' is not a valid floating point value", "'abc' は正しい浮動小数点数値ではありません"},
      {[] { strToInt(QStringLiteral("1.5")); }, FaultKind::Usage, "usage",
       "'1.5' is not a valid integer value", "'1.5' は正しい整数値ではありません"},
      {[] { throw FileError("create", "/d/.plan.dxf.rl-x", ENOSPC); }, FaultKind::File, "file",
       "Cannot create /d/.plan.dxf.rl-x: No space left on device",
       "ファイルを書き出せません: /d/.plan.dxf.rl-x (No space left on device)"},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      ADD_FAILURE() << c.cause << ": nothing raised";
    } catch (const Fault& f) {
      EXPECT_EQ(f.kind(), c.kind) << c.cause;
      EXPECT_EQ(faultKindName(f.kind()), c.name) << c.cause;
      EXPECT_STREQ(f.what(), c.cause);
      EXPECT_EQ(f.userText(), c.userText);
      EXPECT_EQ(userTextOf(f), c.userText);
    }
  }
}

// A file error met while writing a DXF reads as the DXF's.
TEST(Fault, FileFaultOfADxfBecomesADxfFault) {
  // The operation text already holds the source name and "to", so the path completes the sentence.
  // The user text names only the final path.
  const DxfError e(FileError("rename /d/.x to", "/d/plan.dxf", EXDEV));
  EXPECT_EQ(e.kind(), FaultKind::Dxf);
  EXPECT_STREQ(e.what(), "Cannot rename /d/.x to /d/plan.dxf: Invalid cross-device link");
  EXPECT_EQ(e.userText(), "ファイルを書き出せません: /d/plan.dxf (Invalid cross-device link)");
}

// A runtime_error carries no user text of its own, so userTextOf falls back to what().
TEST(Fault, OtherErrorsShowTheirMessage) { EXPECT_EQ(userTextOf(std::runtime_error("plain")), "plain"); }

}  // namespace
}  // namespace rl
