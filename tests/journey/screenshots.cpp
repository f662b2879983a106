// Draws the user's guide's pictures: the journey of the test, played headless,
// with the main window, the calibration window (also with the trace shown)
// and the entry dialog saved as PNG files. Usage: make_screenshots [folder] (default: docs/screenshots).
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/application.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/PaintBoxWidget.h"
#include "tests/journey/journey_scene.h"
#include "widgets/message_box.h"

namespace {

bool Save(QWidget& window, const QString& path) {
  if (window.grab().save(path)) return true;
  qCritical().noquote() << "cannot write" << path;
  return false;
}

void addPoint(journey::ProgramWindows& w, const journey::Mark& m) {
  journey::rightClick(w.calibration, journey::viewPositionOf(w.calibration, m.pixel));
  journey::chooseAddNewPoint(w.calibration);
  journey::typeWorld(w.entry, m.worldX, m.worldY);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  rl::RastlineApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(RL_SCREENSHOT_DIR));
  QStringList messages;
  rl::setMessageHandler([&messages](rl::MessageKind, const QString&, const QString& text) {
    messages << text;
    return QMessageBox::Ok;
  });

  // A fixed folder, so that the pictures show the same names at every run.
  QDir scans(QDir::temp().filePath(QStringLiteral("rastline2-example")));
  scans.removeRecursively();
  if (!out.mkpath(QStringLiteral(".")) || !scans.mkpath(QStringLiteral(".")) ||
      !journey::drawScan().save(scans.filePath(QStringLiteral("plan.png")))) {
    qCritical() << "cannot prepare the folders";
    return 1;
  }
  const QString image = scans.filePath(QStringLiteral("plan.png"));
  bool saved = true;
  {
    journey::ProgramWindows w(scans.filePath(QStringLiteral("rastline2.Ini")));
    w.main.show();
    w.main.setFileChooser([&image](rl::FileDialogKind, QWidget*) { return std::optional(image); });
    QTest::mouseClick(w.main.Button2, Qt::LeftButton);
    QTest::mouseClick(w.main.Button5, Qt::LeftButton);
    if (!QTest::qWaitForWindowExposed(&w.calibration)) return 1;

    for (std::size_t i = 0; i < journey::Marks().size(); ++i) {
      addPoint(w, journey::Marks()[i]);
      // The dialog as the user sees it for the first point, before "登録".
      if (i == 0) saved &= Save(w.entry, out.filePath(QStringLiteral("entry-dialog.png")));
      QTest::mouseClick(w.entry.Button1, Qt::LeftButton);
    }
    QTest::mouseClick(w.calibration.Button2, Qt::LeftButton);
    // Widened as the user would by dragging the header lines, so that the
    // residuals and the computed positions can be read.
    const int widths[] = {32, 32, 32, 48, 48, 60, 72, 80};
    for (int c = 0; c < 8; ++c) w.calibration.SG1->setColumnWidth(c, widths[c]);
    saved &= Save(w.calibration, out.filePath(QStringLiteral("calibration-window.png")));

    // The trace over the scan, with the mouse on the room's lower wall.
    w.calibration.TracePreviewBox->setChecked(true);
    if (!QTest::qWaitFor([&w] { return !w.calibration.traceOverlay().computing(); }, 60000)) return 1;
    const QPoint wall = journey::viewPositionOf(w.calibration, QPoint(160, 200));
    QMouseEvent hover(QEvent::MouseMove, wall, w.calibration.PaintBox1->mapToGlobal(wall), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.calibration.PaintBox1, &hover);
    QCoreApplication::processEvents();  // the status bar makes room for the entity's name
    saved &= Save(w.calibration, out.filePath(QStringLiteral("calibration-trace.png")));
    w.calibration.TracePreviewBox->setChecked(false);

    w.calibration.close();
    QTest::mouseClick(w.main.Button3, Qt::LeftButton);
    saved &= Save(w.main, out.filePath(QStringLiteral("main-window.png")));
  }
  scans.removeRecursively();
  for (const QString& m : messages) qCritical().noquote() << "message:" << m;
  return saved && messages.isEmpty() ? 0 : 1;
}
