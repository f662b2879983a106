// The program as started: "open IMAGE" chooses the image after the windows
// have read the settings, as the browse button would; a signal to end the
// program closes the main window as its close box does, settings written.
#include "app/program_windows.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "app/close_signals.h"
#include "app/run/app_state.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;

class ProgramWindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Settings that restore the image a.tif with A = 2.5 and the switch on.
  QString settingsOfA(const QString& name) const {
    IniFile ini(Path(name));
    ini.WriteString(FileSection(), inputNameKey(), Path("a.tif"));
    ini.WriteString(FileSection(), outputNameKey(), Path("elsewhere.dxf"));
    ini.WriteString(ConversionSection(Path("a.tif")), QStringLiteral("A"), QStringLiteral("2.5"));
    ini.WriteString(ConversionSection(Path("a.tif")), correctionSwitchKey(), QStringLiteral("1"));
    return Path(name);
  }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    setMessageHandler([](MessageKind, const QString&, const QString& text) {
      qWarning("unexpected message: %s", qPrintable(text));
      return QMessageBox::Ok;
    });
  }

  void openChoosesTheImageAfterTheSettingsAreRead() {
    const QString settings = settingsOfA("open.Ini");
    ProgramWindows windows(settings, Path("b.scan.png"));
    QCOMPARE(windows.main.Edit2->text(), Path("b.scan.png"));
    QCOMPARE(windows.main.Edit1->text(), Path("b.scan.dxf"));
    // The windows hold the chosen image's record (none yet), and a.tif keeps its own.
    QCOMPARE(CorrectionCoefficients, kIdentityCoefficients);
    QVERIFY(!windows.main.CheckBox1->isChecked());
    QCOMPARE(windows.calibration.eA->text(), QStringLiteral("1.0"));
    QCOMPARE(IniFile(settings).ReadString(ConversionSection(Path("a.tif")), QStringLiteral("A"), {}),
             QStringLiteral("2.5"));
    QCOMPARE(IniFile(settings).ReadString(ConversionSection(Path("a.tif")), correctionSwitchKey(), {}),
             QStringLiteral("1"));

    ProgramWindows plain(settings);
    QCOMPARE(plain.main.Edit2->text(), Path("a.tif"));
    QCOMPARE(plain.main.Edit1->text(), Path("elsewhere.dxf"));
  }

  void endingSignalsCloseTheMainWindowAndWriteTheSettings_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
  }
  void endingSignalsCloseTheMainWindowAndWriteTheSettings() {
    QFETCH(int, signal);
    const QString settings = Path(QStringLiteral("signal%1.Ini").arg(signal));
    CloseOnSignals closer;
    ProgramWindows windows(settings, Path("c.png"));
    windows.main.show();
    // Caught before the window is handed over: it waits for the event loop.
    std::raise(signal);
    closer.closeOnSignal(windows.main);
    QVERIFY(windows.main.isVisible());
    QTRY_VERIFY(!windows.main.isVisible());
    QCOMPARE(IniFile(settings).ReadString(FileSection(), inputNameKey(), QString()), Path("c.png"));
  }
};

QTEST_MAIN(ProgramWindowsTest)
#include "program_windows_test.moc"
