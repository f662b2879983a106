// Conversions whose DXF file cannot be written: a missing folder, a folder in
// the file's place, a full device, a file the user may not write. Each run
// raises DxfError naming the file, logs no end, and the next run to a good
// file gives the same bytes as a run that never failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "app/run/app_state.h"
#include "app/run/conversion_run.h"
#include "dxf/dxf_error.h"
#include "imaging/kit/imagekit.h"
#include "tests/hardening/process_probe.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

class LoggingHost : public ConversionHost {
 public:
  void appendLog(const QString& line) override { log << line; }
  bool keepRunning() const override { return true; }
  void ProcessMessages() override {}
  void showUnsupportedFile() override { ++unsupported; }

  QStringList log;
  int unsupported = 0;
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message of the DxfError the run raises; empty when it raises none.
std::string failedRunMessage(const QString& image, const QString& out, LoggingHost& host) {
  try {
    RunConversion(image, out, false, host);
  } catch (const DxfError& e) {
    return e.what();
  }
  return {};
}

class BadOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IKLoadLibrary(); }
  static void TearDownTestSuite() { IKUnloadLibrary(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Every other pixel inked: about 1.5 MB of DXF, so a full device fails
    // while rows are still being written, not only when the file is closed.
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
      for (int x = (y & 1); x < image.width(); x += 2) image.setPixel(x, y, qRgb(0, 0, 0));
    image_ = Path("drawing.png");
    ASSERT_TRUE(image.save(image_));
    LoggingHost host;
    RunConversion(image_, Path("reference.dxf"), false, host);
    reference_ = ReadAll(Path("reference.dxf"));
    ASSERT_GT(reference_.size(), 1 << 20);
  }
  void TearDown() override {
    IKFreeMemory(ImageHandle);
    ImageHandle = 0;
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Link(const char* target, const QString& name) const {
    const QString path = Path(name);
    EXPECT_EQ(::symlink(target, QFile::encodeName(path).constData()), 0);
    return path;
  }

  QTemporaryDir dir_;
  QString image_;
  QByteArray reference_;
};

TEST_F(BadOutput, UnwritableTargetsRaiseNamingTheFileAndTheNextRunWorks) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.dxf"));
  const struct {
    const char* what;
    QString out;
  } cases[] = {
      {"a folder that does not exist", Path("no/such/folder/out.dxf")},
      {"a folder in the file's place", Path("folder.dxf")},
      {"a full device", Link("/dev/full", "full.dxf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoggingHost failing;
    const std::string message = failedRunMessage(image_, c.out, failing);
    ASSERT_FALSE(message.empty()) << "no DxfError";
    EXPECT_NE(message.find(QFile::encodeName(c.out).toStdString()), std::string::npos) << message;
    EXPECT_FALSE(failing.log.contains("終了"));
    EXPECT_EQ(failing.unsupported, 0);

    LoggingHost next;
    RunConversion(image_, Path("next.dxf"), false, next);
    EXPECT_EQ(next.log.last(), "終了");
    EXPECT_TRUE(ReadAll(Path("next.dxf")) == reference_);
  }
}

TEST_F(BadOutput, ReadOnlyFileIsLeftAloneAndTheNextRunWorks) {
  // The user of the child process must reach the image and the files.
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
  const QString locked = Path("locked.dxf");
  {
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept as it was");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
  ASSERT_TRUE(QDir(dir_.path()).mkdir("open"));
  ASSERT_EQ(::chmod(QFile::encodeName(Path("open")).constData(), 0777), 0);

  const std::optional<std::string> report = test::runUnprivileged([&]() -> std::string {
    LoggingHost failing;
    const std::string message = failedRunMessage(image_, locked, failing);
    LoggingHost next;
    try {
      RunConversion(image_, Path("open/next.dxf"), false, next);
    } catch (const DxfError& e) {
      return message + "\nthe next run failed too: " + e.what();
    }
    return message + "\n" + (failing.log.contains("終了") ? "ended" : "no end") + "\n" +
           next.log.last().toStdString();
  });
  if (!report) GTEST_SKIP() << "this process cannot give up root's privileges";
  const std::string expected = "Cannot create " + QFile::encodeName(locked).toStdString();
  EXPECT_EQ(report->rfind(expected, 0), 0u) << *report;
  EXPECT_NE(report->find("\nno end\n終了"), std::string::npos) << *report;
  EXPECT_EQ(ReadAll(locked), "kept as it was");
  EXPECT_TRUE(ReadAll(Path("open/next.dxf")) == reference_);
}

}  // namespace
}  // namespace rl
