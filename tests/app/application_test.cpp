// An error raised by a handler that reaches the event loop is shown in the
// error box, and the program goes on; so is a write past the file-size limit.
#include "app/application.h"

#include <signal.h>
#include <sys/resource.h>

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/RastlineU.h"
#include "fault/fault.h"
#include "widgets/message_box.h"
#include "widgets/ui_language.h"

namespace {

// Set for a copy of this program that runs the main window under a file-size
// limit: the folder that holds its image, DXF and settings files.
constexpr char kLimitedFolder[] = "RASTLINE_TEST_LIMITED_FOLDER";
constexpr rlim_t kSizeLimit = 2000;

// In the limited copy: a conversion whose DXF outgrows the limit, then a
// close whose settings do. Prints the messages shown, one a line.
int convertAndCloseUnderTheLimit(int argc, char** argv) {
  rl::RastlineApplication app(argc, argv);
  const QString folder = qEnvironmentVariable(kLimitedFolder);
  rl::setMessageHandler([](rl::MessageKind, const QString&, const QString& text) {
    std::printf("%s\n", qPrintable(text));
    return QMessageBox::Ok;
  });
  rl::TRastlineF w(folder + "/rastline2.Ini");
  w.Edit2->setText(folder + "/plan.png");
  w.Edit1->setText(folder + "/plan.dxf");
  QTest::mouseClick(w.Button3, Qt::LeftButton);
  w.Edit1->setText(folder + "/" + QString(int(kSizeLimit), QLatin1Char('x')));
  w.close();
  return 0;
}

class Throwing : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("'abc' is not a valid integer value");
    return QObject::event(e);
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void errorsReachingTheLoopAreShownAndTheProgramGoesOn() {
    QStringList shown;
    rl::setMessageHandler([&](rl::MessageKind kind, const QString& title, const QString& text) {
      shown << QStringLiteral("%1|%2|%3").arg(int(kind)).arg(title, text);
      return QMessageBox::Ok;
    });
    Throwing target;
    QEvent event(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&target, &event));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    const QString expected =
        QStringLiteral("%1|Rastline2|'abc' is not a valid integer value").arg(int(rl::MessageKind::Error));
    QCOMPARE(shown, QStringList({expected, expected}));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Rastline2"));
    rl::setMessageHandler({});
  }

  // In Japanese a fault shows its text for people.
  void errorsShowTheirJapaneseText() {
    const rl::Fault fault(rl::FaultKind::File, "cannot write plan.dxf", "plan.dxf に書き込めません");
    QCOMPARE(rl::errorText(fault), QStringLiteral("plan.dxf に書き込めません"));
  }

  // The desktop entry names the program's windows by its file (Wayland's app
  // id), by StartupWMClass (X11's class, Qt's application name) and its icon.
  void windowsAreTiedToTheirDesktopEntry() {
    const QString id = QStringLiteral("io.github.rastline2.Rastline2");
    QFile entryFile(QStringLiteral(RASTLINE_PACKAGING_DIR) + u'/' + id + QStringLiteral(".desktop"));
    QVERIFY(entryFile.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(entryFile.readAll()).split(u'\n');
    QCOMPARE(QGuiApplication::desktopFileName(), id);
    QVERIFY(lines.contains(QStringLiteral("Icon=") + id));
    QVERIFY(lines.contains(QStringLiteral("StartupWMClass=") + QCoreApplication::applicationName()));
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QTemporaryDir folder;
    rl::TRastlineF window(folder.filePath(QStringLiteral("rastline2.Ini")));
    QVERIFY(!window.windowIcon().availableSizes().isEmpty());
  }

  // ulimit -f: the signal that would end the program is ignored, so the
  // writes fail with their error and the error box shows it.
  void writesPastTheFileSizeLimitAreShown() {
    QTemporaryDir folder;
    QImage image(4, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y) image.setPixel(1, y, qRgb(0, 0, 0));
    QVERIFY(image.save(folder.filePath("plan.png")));

    QProcess limited;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kLimitedFolder, folder.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    limited.setProcessEnvironment(environment);
    limited.setChildProcessModifier([] {
      // As a shell starts it: the signal at its default, which ends a process.
      struct sigaction deflt {};
      deflt.sa_handler = SIG_DFL;
      ::sigaction(SIGXFSZ, &deflt, nullptr);
      const rlimit limit{kSizeLimit, kSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    limited.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(limited.waitForFinished(-1));
    QCOMPARE(limited.exitStatus(), QProcess::NormalExit);
    QCOMPARE(limited.exitCode(), 0);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QStringList shown =
        QString::fromLocal8Bit(limited.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(shown,
             (QStringList{
                 "DXFファイルに書き込めません: " + folder.filePath("plan.dxf") + " (" + reason + ")",
                 "設定ファイルに書き込めません: " + folder.filePath("rastline2.Ini") + " (" + reason + ")"}));
  }
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(kLimitedFolder)) return convertAndCloseUnderTheLimit(argc, argv);
  rl::RastlineApplication app(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "application_test.moc"
