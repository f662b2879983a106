// The main window driven headless: captions and places, the tab keys, a
// conversion by a click, a stop by a second click, closing during a run,
// failures, the file dialogs' filters, dropped files, and the settings read
// at start and written at close.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <memory>

#include "app/RastlineU.h"
#include "app/run/app_state.h"
#include "imaging/kit/imagekit.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"

using namespace rl;

namespace {

// A file that cannot be opened reads as empty, so a missing output shows up as a failed count or a
// failed contains() and needs no check of its own.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns path so that the call can stand inside setText(). With inkColumn at -1 the image stays
// blank; otherwise that one column is black in each row, which gives the conversions one black
// pixel per row to write. The column must lie below w.
QString saveWhiteImage(const QString& path, int w, int h, int inkColumn = -1) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (inkColumn >= 0)
    for (int y = 0; y < h; ++y) image.setPixel(inkColumn, y, qRgb(0, 0, 0));
  image.save(path);
  return path;
}

// A top-level window that counts the times it was asked to close.
class ClosingCounter : public QWidget {
 public:
  int closings = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closings;
    QWidget::closeEvent(event);
  }
};

// An image of w × h white pixels with a black stroke 3 px wide down every
// 4th column from 2 on, and the centre-line output stored for it.
QString saveTracedImage(const QString& settings, const QString& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Strokes start at x = 2, 8, 14 and so on, three black columns and then three white ones, and
  // only where all three fit. A width of 30 gives starts 2 to 26, so 5 strokes; a width of 60
  // gives starts 2 to 56, so 10. The LINE counts in the trace tests rest on this.
  for (int x = 2; x + 3 <= w; x += 6)
    for (int y = 2; y < h - 2; ++y)
      for (int dx = 0; dx < 3; ++dx) image.setPixel(x + dx, y, qRgb(0, 0, 0));
  image.save(path);
  ReadingOptions options;
  options.output = OutputMode::Centerline;
  // The options are stored under the image's path, so the window under test must be given the same
  // settings path and the same image name for them to apply.
  IniFile ini(settings);
  writeReadingOptions(ini, path, options);
  return path;
}

// Notes whether the program was asked to end (quit() or the last window).
class QuitWatch : public QObject {
 public:
  // Watches the application object for as long as the watch lives, so it has to be built before
  // the event loop starts. QCoreApplication::exit() sends no Quit event, which lets the closing
  // tests tell a real request to end from their own fallback.
  QuitWatch() { qApp->installEventFilter(this); }
  ~QuitWatch() override { qApp->removeEventFilter(this); }
  bool seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::Quit) seen = true;
    // Returning false passes the event on; swallowing it here would keep the program from ending.
    return false;
  }
};

// Drags mime over the window and drops it at pos (window pixels), as the
// window system delivers a drag from a file manager; the action taken, or
// IgnoreAction when the drag was refused.
Qt::DropAction Drop(QWidget& window, QMimeData& mime, QPoint pos, Qt::DropActions actions) {
  QDragEnterEvent enter(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.windowHandle(), &enter);
  if (!enter.isAccepted()) {
    // A refused drag still gets its leave event, so nothing of it lingers in the window when the
    // next one enters.
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.windowHandle(), &leave);
    return Qt::IgnoreAction;
  }
  // Sent only after an accepted enter, because Qt hands the drop to the widget that took the drag
  // on entering.
  QDropEvent drop(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.windowHandle(), &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The filters as the dialog lists them, and the one selected.
QStringList listed(QFileDialog* dialog) {
  // Finds the combo box by the object name Qt uses in its own widget dialog. A native dialog has
  // no such child; the list then comes back empty and the comparison fails.
  auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
  QStringList items;
  for (int i = 0; combo && i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}
QString Selected(QFileDialog* dialog) {
  auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
  return combo ? combo->currentText() : QString();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  // Texts the message handler has received since the current test or data row began.
  QStringList messages_;

  QString Path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    // Collects the texts and answers Ok at once. A modal box would wait for a user who is not
    // there in a headless run.
    setMessageHandler([this](MessageKind, const QString&, const QString& text) {
      messages_ << text;
      return QMessageBox::Ok;
    });
  }
  void init() { messages_.clear(); }

  void captionsPlacesAndTabOrder() {
    TRastlineF w(Path("none.Ini"));
    QCOMPARE(w.windowTitle(), QStringLiteral("DXFをイメージに変換する"));
    QCOMPARE(w.size(), QSize(506, 293));
    QCOMPARE(w.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(w.font().pixelSize(), 12);
    // Edit2 and Button2 belong to the image name, Edit1 and Button1 to the DXF name, so the
    // numbers run against the order on screen. Rectangles are x, y, width, height.
    const struct {
      QWidget* widget;
      QString caption;
      QRect geometry;
    } controls[] = {
        {w.Button2, "参　照", {304, 8, 75, 25}},
        {w.Button1, "参　照", {304, 80, 75, 25}},
        {w.CheckBox1, "座標補正", {408, 8, 81, 17}},
        {w.Button3, "変　換", {408, 32, 75, 25}},
        {w.Button4, "閉じる", {408, 72, 75, 25}},
        {w.Button5, "設　定　", {408, 120, 75, 25}},
        {w.Edit2, "", {16, 32, 369, 20}},
        {w.Edit1, "", {16, 104, 369, 20}},
        {w.Memo1, "開始", {8, 152, 489, 129}},
    };
    for (const auto& c : controls) {
      QCOMPARE(c.widget->geometry(), c.geometry);
      QString text;
      // The three classes are unrelated, so at most one cast succeeds for a control and text is
      // set once.
      if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) text = b->text();
      if (auto* e = qobject_cast<QLineEdit*>(c.widget)) text = e->text();
      if (auto* m = qobject_cast<QPlainTextEdit*>(c.widget)) text = m->toPlainText();
      QCOMPARE(text, c.caption);
    }
    QCOMPARE(w.Label2->text(), QStringLiteral("イメージファイル名"));
    QCOMPARE(w.Label2->pos(), QPoint(8, 16));
    QCOMPARE(w.Label1->text(), QStringLiteral("DXFファイル名"));
    QCOMPARE(w.Label1->pos(), QPoint(8, 88));
    QVERIFY(!w.CheckBox1->isChecked());

    const QList<QWidget*> order = {w.Edit1,   w.Button1, w.Edit2,   w.Button2,  w.Button3,
                                   w.Button4, w.Memo1,   w.Button5, w.CheckBox1};
    // Stops one short and so checks the eight neighbouring pairs; the step from the last control
    // back to the first is covered by tabKeysWalkTheTabOrder().
    for (int i = 0; i + 1 < order.size(); ++i) {
      QWidget* next = order[i]->nextInFocusChain();
      while (order[i]->isAncestorOf(next)) next = next->nextInFocusChain();  // the log's viewport
      QCOMPARE(next, order[i + 1]);
    }
  }

  void browseProposesDxfName() {
    TRastlineF w(Path("none.Ini"));
    const struct {
      QString chosen;
      QString dxf;
    } cases[] = {{"/scan/plan.tif", "/scan/plan.dxf"}, {"/scan.old/plan", "/scan.old/plan.dxf"}};
    for (const auto& c : cases) {
      w.setFileChooser([&](FileDialogKind kind, QWidget*) -> std::optional<QString> {
        return kind == FileDialogKind::OpenImage ? std::optional<QString>(c.chosen) : std::nullopt;
      });
      QTest::mouseClick(w.Button2, Qt::LeftButton);
      QCOMPARE(w.Edit2->text(), c.chosen);
      QCOMPARE(w.Edit1->text(), c.dxf);
    }
    // A name longer than the field has its whole text as the tooltip.
    QCOMPARE(w.Edit2->toolTip(), QString());
    const QString deep = "/scan/" + QString(40, 'd') + "/" + QString(40, 'e') + "/plan.tif";
    w.takeImageName(deep);
    QCOMPARE(w.Edit2->toolTip(), deep);
    QCOMPARE(w.Edit1->toolTip(), w.Edit1->text());
    w.takeImageName("/scan.old/plan");
    // Cancelled dialogs change nothing; the save dialog's name is taken as it is.
    w.setFileChooser([](FileDialogKind, QWidget*) { return std::optional<QString>(); });
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(w.Edit2->text(), QStringLiteral("/scan.old/plan"));
    w.setFileChooser([](FileDialogKind, QWidget*) { return std::optional<QString>("/out/plan.dwg"); });
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.Edit1->text(), QStringLiteral("/out/plan.dwg"));
  }

  void dialogFiltersIgnoreLetterCase() {
    QTemporaryDir files;
    for (const char* name : {"plan.png", "PLAN2.PNG", "scan.Tif", "long.tiff", "notes.txt", "README"}) {
      QFile f(files.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFileDialog* dialog = makeOpenImageDialog(nullptr);
    QCOMPARE(listed(dialog), QStringList({"BMP files (*.bmp)", "GIF files (*.gif)", "PNG files (*.png)",
                                          "TIFF files (*.tif)", "Alls files (*.*)"}));
    QCOMPARE(Selected(dialog), QStringLiteral("TIFF files (*.tif)"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->setDirectory(files.path());
    QTRY_VERIFY(loaded.count() > 0);
    // What the list shows: children of the folder that are there and enabled.
    auto shown = [&](const QString& name) {
      const QModelIndex root = model->index(files.path());
      for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex child = model->index(row, 0, root);
        if (child.data().toString() == name) return bool(model->flags(child) & Qt::ItemIsEnabled);
      }
      return false;
    };
    dialog->selectNameFilter(dialog->nameFilters().at(2));
    QTRY_VERIFY(shown("plan.png"));
    QVERIFY(shown("PLAN2.PNG"));
    QVERIFY(!shown("notes.txt"));
    QVERIFY(!shown("scan.Tif"));
    dialog->selectNameFilter(dialog->nameFilters().at(3));
    QTRY_VERIFY(shown("scan.Tif"));
    QVERIFY(shown("long.tiff"));
    QVERIFY(!shown("plan.png"));
    // "*.*" means every file, as on Windows, names without a period too.
    dialog->selectNameFilter(dialog->nameFilters().at(4));
    QTRY_VERIFY(shown("notes.txt"));
    QVERIFY(shown("README"));
    delete dialog;

    QFileDialog* save = makeSaveDxfDialog(nullptr);
    QCOMPARE(listed(save), QStringList({"DXF files (*.dxf)", "Alls files (*.*)"}));
    QCOMPARE(Selected(save), QStringLiteral("DXF files (*.dxf)"));
    QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
    delete save;
  }

  // The browse buttons' real dialogs open in the image's folder, not the
  // program's; the save dialog holds the proposed name.
  void dialogsOpenBesideTheImageWithTheProposedName() {
    QTemporaryDir scans;
    const QString image = saveWhiteImage(scans.filePath("plan.png"), 3, 3);
    TRastlineF w(Path("none.Ini"));
    w.takeImageName(image);
    const auto shownBy = [](QPushButton* button) {
      QString folder, name;
      QTimer::singleShot(0, button, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) name = edit->text();
        dialog->reject();
      });
      button->click();
      return QStringList{folder, name};
    };
    QCOMPARE(shownBy(w.Button2)[0], QDir(scans.path()).absolutePath());
    QCOMPARE(shownBy(w.Button1), (QStringList{QDir(scans.path()).absolutePath(), "plan.dxf"}));
    QCOMPARE(w.Edit2->text(), image);
  }

  void convertByClick() {
    TRastlineF w(Path("none.Ini"));
    // One black pixel in each of 60 rows. The log names each 50th row, hence 0 and 50 below.
    w.Edit2->setText(saveWhiteImage(Path("small.png"), 5, 60, 2));
    // The suffix given here is .out, yet the result is read from small.dxf: the conversion puts
    // its own ending on the name.
    w.Edit1->setText(Path("small.out"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("開始\n0\n50\n終了"));
    QCOMPARE(w.Button3->text(), QStringLiteral("変　換"));
    QVERIFY(!w.ConversionBusy);
    const QByteArray dxf = ReadAll(Path("small.dxf"));
    // 48 lines stand before the entities, each black pixel adds 12, and the end takes 4 (0,
    // ENDSEC, 0, EOF): 48 + 720 + 4 = 772.
    QCOMPARE(dxf.count("\r\n"), 48 + 12 * 60 + 4);
  }

  void secondClickStopsALongRun() {
    TRastlineF w(Path("none.Ini"));
    w.Edit2->setText(saveWhiteImage(Path("long.png"), 4, 400, 1));
    w.Edit1->setText(Path("long.dxf"));
    QString captionDuringRun;
    QTimer clicker;
    // Fires at the run's checkpoints, once the run has logged its first row.
    connect(&clicker, &QTimer::timeout, &w, [&] {
      // The line break in the pattern matters: "\n50" also ends in 0, but only the first logged
      // row ends the log with "\n0".
      if (!w.Memo1->toPlainText().endsWith("\n0")) return;
      captionDuringRun = w.Button3->text();
      // Stopped before the click, so that events handled during it cannot fire the timer again and
      // click once more.
      clicker.stop();
      QTest::mouseClick(w.Button3, Qt::LeftButton);
    });
    // Started before the first click because that click returns only when the run is over. The
    // zero interval makes the timer due whenever the run lets events through.
    clicker.start(0);
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QCOMPARE(captionDuringRun, QStringLiteral("中　断"));
    QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("開始\n0\n50\n中断"));
    QCOMPARE(w.Button3->text(), QStringLiteral("変　換"));
    const QByteArray dxf = ReadAll(Path("long.dxf"));
    // The stop takes effect at row 50, after that row is logged but before it is written. Rows 0
    // to 49 are in the file: 48 + 600 + 4 = 652 lines, with the normal ending.
    QCOMPARE(dxf.count("\r\n"), 48 + 12 * 50 + 4);
    QVERIFY(dxf.endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));

    // A third click starts a new run.
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    // The stop must not carry over into the next run. With 400 rows, 350 is the last multiple of
    // 50 to be logged.
    QVERIFY(w.Memo1->toPlainText().endsWith("350\n終了"));
  }

  void centreLinesAreTracedWhenTheImageSaysSo() {
    const QString settings = Path("trace.Ini");
    TRastlineF w(settings);
    w.Edit2->setText(saveTracedImage(settings, Path("strokes.png"), 30, 60));
    w.Edit1->setText(Path("strokes.dxf"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QCOMPARE(w.Memo1->toPlainText(),
             QStringLiteral("開始\n0\n50\n中心線を検出中\n書き出し中\n終了 図形数 5"));
    const QByteArray dxf = ReadAll(Path("strokes.dxf"));
    // The leading line break makes this match whole LINE lines only, not a longer word that ends
    // in LINE. The image is 30 wide and so has 5 strokes.
    QCOMPARE(dxf.count("\r\nLINE\r\n"), 5);
    QVERIFY(dxf.endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
  }

  // A stop at the first checkpoint of each stage: the log names the stages
  // begun and ends with the stop; the file is whole, without entities (none
  // is written before the writing's first checkpoint).
  void secondClickStopsATraceInEachStage_data() {
    // stopAfter is the end of the log at which the second click comes, and expectedLog is the
    // whole log afterwards. The image has 200 rows, so a full reading logs 0, 50, 100 and 150
    // before the tracing begins.
    QTest::addColumn<QString>("stopAfter");
    QTest::addColumn<QString>("expectedLog");
    QTest::newRow("reading") << "\n0"
                             << "開始\n0\n50\n中断 図形数 0";
    QTest::newRow("tracing") << "中心線を検出中"
                             << "開始\n0\n50\n100\n150\n中心線を検出中\n中断 図形数 0";
    QTest::newRow("writing") << "書き出し中"
                             << "開始\n0\n50\n100\n150\n中心線を検出中\n書き出し中\n中断 図形数 0";
  }
  void secondClickStopsATraceInEachStage() {
    QFETCH(QString, stopAfter);
    QFETCH(QString, expectedLog);
    const QString settings = Path("stop.Ini");
    TRastlineF w(settings);
    w.Edit2->setText(saveTracedImage(settings, Path("stop.png"), 60, 200));
    w.Edit1->setText(Path("stop.dxf"));
    // The rows share one output name; removing the file makes sure that what is checked below
    // comes from this run.
    QFile::remove(Path("stop.dxf"));
    QTimer clicker;
    connect(&clicker, &QTimer::timeout, &w, [&] {
      if (!w.Memo1->toPlainText().endsWith(stopAfter)) return;
      clicker.stop();
      QTest::mouseClick(w.Button3, Qt::LeftButton);
    });
    clicker.start(0);
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QCOMPARE(w.Memo1->toPlainText(), expectedLog);
    QCOMPARE(w.Button3->text(), QStringLiteral("変　換"));
    const QByteArray dxf = ReadAll(Path("stop.dxf"));
    // Needed beside the count of zero LINEs, which a missing or empty file would satisfy as well.
    QVERIFY(dxf.contains("ENTITIES"));
    QVERIFY(dxf.endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
    QCOMPARE(dxf.count("\r\nLINE\r\n"), 0);
    // The next click traces the whole sheet.
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QVERIFY(w.Memo1->toPlainText().endsWith(QStringLiteral("終了 図形数 10")));
    QCOMPARE(ReadAll(Path("stop.dxf")).count("\r\nLINE\r\n"), 10);
  }

  void failedRunReturnsToIdle() {
    TRastlineF w(Path("none.Ini"));
    w.Edit2->setText(saveWhiteImage(Path("w.png"), 3, 3));
    // The parent folder does not exist, so the output cannot be created; the run must report the
    // path once and leave the button ready for the next click.
    w.Edit1->setText(Path("missing-folder/out.dxf"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.first().contains("missing-folder/out.dxf"));
    QCOMPARE(w.Button3->text(), QStringLiteral("変　換"));
    QVERIFY(!w.Memo1->toPlainText().contains("終了"));
    // The same window is used again to show that the failure left no busy state behind.
    w.Edit1->setText(Path("out.dxf"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QVERIFY(w.Memo1->toPlainText().endsWith("終了"));
  }

  // Run inside the application's own event loop, as in the program: closing
  // writes the settings at once and the windows go, the run goes on to its
  // end, and the loop ends once the run has returned.
  void closingDuringARunLetsItFinishThenEnds() {
    auto w = std::make_unique<TRastlineF>(Path("close.Ini"));
    ClosingCounter other;  // another window of the program, as the calibration window
    other.show();
    w->show();
    w->Edit2->setText(saveWhiteImage(Path("long2.png"), 4, 400, 1));
    w->Edit1->setText(Path("long2.dxf"));

    // Taken at the moment of closing, while the run is still going. Looked at after the loop, the
    // same values could not show that the settings were written at once.
    struct {
      bool closed = false;
      bool windowsGone = false;
      QByteArray settings;
    } atClose;
    QTimer closer;
    connect(&closer, &QTimer::timeout, w.get(), [&] {
      if (!w->running()) return;
      closer.stop();
      atClose.closed = w->close();
      atClose.windowsGone = !w->isVisible() && !other.isVisible();
      atClose.settings = ReadAll(Path("close.Ini"));
    });
    QString logAtEnd;
    bool runningAtEnd = true;
    // Reads the window as the loop is about to end, which shows whether the run had really
    // returned by then.
    connect(qApp, &QCoreApplication::aboutToQuit, w.get(), [&] {
      logAtEnd = w->Memo1->toPlainText();
      runningAtEnd = w->running();
    });
    QuitWatch quit;
    // A zero timer started before exec() fires only inside the loop, so the whole run, with its
    // nested event handling, happens there as in the program.
    QTimer::singleShot(0, w.get(), [&] {
      closer.start(0);
      QTest::mouseClick(w->Button3, Qt::LeftButton);
      // Nothing asked the program to end: end the loop anyway, as a failure.
      if (!quit.seen) QCoreApplication::exit(1);
    });
    QCOMPARE(QCoreApplication::exec(), 0);

    QVERIFY(atClose.closed);
    QVERIFY(atClose.windowsGone);
    QVERIFY(atClose.settings.contains(QFile::encodeName(Path("long2.png"))));
    // The other window is gone but was never asked to close, so it must have been hidden; a close
    // would have raised the count.
    QCOMPARE(other.closings, 0);
    QVERIFY(!runningAtEnd);
    QVERIFY2(logAtEnd.endsWith("350\n終了"), qPrintable(logAtEnd));
    // All 400 rows are there, 48 + 4800 + 4 = 4852 lines, so closing did not cut the run short.
    QCOMPARE(ReadAll(Path("long2.dxf")).count("\r\n"), 48 + 12 * 400 + 4);
  }

  // As for the runs: closing during a trace lets it finish out of sight, then
  // the program ends.
  void closingDuringATraceLetsItFinishThenEnds() {
    const QString settings = Path("closetrace.Ini");
    auto w = std::make_unique<TRastlineF>(settings);
    w->show();
    w->Edit2->setText(saveTracedImage(settings, Path("closetrace.png"), 60, 200));
    w->Edit1->setText(Path("closetrace.dxf"));
    bool closed = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, w.get(), [&] {
      // Waits for the tracing stage, so the close falls after the reading and before the writing.
      if (!w->Memo1->toPlainText().endsWith(QStringLiteral("中心線を検出中"))) return;
      closer.stop();
      closed = w->close();
    });
    QString logAtEnd;
    connect(qApp, &QCoreApplication::aboutToQuit, w.get(), [&] { logAtEnd = w->Memo1->toPlainText(); });
    QuitWatch quit;
    QTimer::singleShot(0, w.get(), [&] {
      closer.start(0);
      QTest::mouseClick(w->Button3, Qt::LeftButton);
      if (!quit.seen) QCoreApplication::exit(1);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(closed);
    QVERIFY2(logAtEnd.endsWith(QStringLiteral("書き出し中\n終了 図形数 10")), qPrintable(logAtEnd));
    QCOMPARE(ReadAll(Path("closetrace.dxf")).count("\r\nLINE\r\n"), 10);
  }

  void startsFromTheSettingsFile() {
    // CP932 bytes, CR LF, as the program on Windows leaves them.
    QByteArray ini;
    ini += "; kept\r\n[\x83\x74\x83\x40\x83\x43\x83\x8B]\r\n";  // [ファイル]
    ini += "\x93\xFC\x97\xCD\x96\xBC=/scan/plan.tif\r\n";       // 入力名
    ini += "\x8F\x6F\x97\xCD\x96\xBC=/out/plan.dxf\r\n";        // 出力名
    ini += "[/scan/plan.tif\x95\xCF\x8A\xB7]\r\n";              // 変換
    ini += "A=2\r\nb=0.5\r\nC=\"0\"\r\nD=1E-5\r\nE=-3\r\nF=\r\nH=12.375\r\n";
    ini += "\x8D\xC0\x95\x57\x95\xE2\x90\xB3=2\r\n";  // 座標補正
    const QString path = Path("start.Ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();

    TRastlineF w(path);
    QCOMPARE(w.Edit2->text(), QStringLiteral("/scan/plan.tif"));
    QCOMPARE(w.Edit1->text(), QStringLiteral("/out/plan.dxf"));
    QVERIFY(w.CheckBox1->isChecked());
    const Coefficients expected{2.0, 0.5, 0.0, 1e-5, -3.0, 1.0, 0.0, 12.375};
    QCOMPARE(CorrectionCoefficients, expected);

    TRastlineF fresh(Path("absent.Ini"));
    QVERIFY(fresh.Edit2->text().isEmpty());
    QVERIFY(!fresh.CheckBox1->isChecked());
    QCOMPARE(CorrectionCoefficients, kIdentityCoefficients);
  }

  // A stored value that cannot be read is named in the log and in the
  // refusal of every conversion that would need it; its text stays in the
  // file until a calibration or a choice replaces it.
  void storedValuesThatCannotBeReadAreNamedAndKept() {
    const QString path = Path("damaged.Ini");
    const QString image = saveWhiteImage(Path("damaged.png"), 5, 60, 2);
    const QString section = ConversionSection(image);
    {
      IniFile ini(path);
      ini.WriteString(FileSection(), inputNameKey(), image);
      ini.WriteString(FileSection(), outputNameKey(), Path("damaged.dxf"));
      writeCoefficients(ini, image, {2, 0, 0, 5, 0, -2, 0, 100});
      ini.WriteString(section, "C", "abc");
      ini.WriteBool(section, correctionSwitchKey(), true);
    }
    const QString named = "設定ファイルの値を読めません: [" + section + "] C=abc";
    {
      TRastlineF w(path);
      QCOMPARE(w.Memo1->toPlainText(), "開始\n" + named);
      QCOMPARE(CorrectionCoefficients, kIdentityCoefficients);
      QTest::mouseClick(w.Button3, Qt::LeftButton);
      QCOMPARE(messages_, QStringList{named});
      QVERIFY(!QFile::exists(Path("damaged.dxf")));
      // Without the correction nothing stored is needed but the reading options.
      w.CheckBox1->setChecked(false);
      QTest::mouseClick(w.Button3, Qt::LeftButton);
      QVERIFY(QFile::exists(Path("damaged.dxf")));
      QVERIFY(w.close());
    }
    QCOMPARE(IniFile(path).ReadString(section, "C", ""), QStringLiteral("abc"));
    QCOMPARE(IniFile(path).ReadString(section, "A", ""), QStringLiteral("2"));

    // A reading option that cannot be read refuses the conversion itself.
    IniFile(path).WriteString(section, whiteRuleKey(), "adaptive:99");
    messages_.clear();
    QVERIFY(QFile::remove(Path("damaged.dxf")));
    {
      TRastlineF w(path);
      w.CheckBox1->setChecked(false);
      QTest::mouseClick(w.Button3, Qt::LeftButton);
      QCOMPARE(messages_, QStringList{"設定ファイルの値を読めません: [" + section + "] 白判定=adaptive:99"});
      QVERIFY(!QFile::exists(Path("damaged.dxf")));
      // A calibration since replaces the coefficients, which the close then stores.
      CorrectionCoefficients = {3, 0, 0, 1, 0, -3, 0, 50};
      QVERIFY(w.close());
    }
    QCOMPARE(IniFile(path).ReadString(section, "C", ""), QStringLiteral("0"));
    QCOMPARE(IniFile(path).ReadString(section, whiteRuleKey(), ""), QStringLiteral("adaptive:99"));
  }

  void closeWritesTheSettingsFile() {
    const QString path = Path("close-bytes.Ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; a comment that stays\r\n[other]\r\nkey=value\r\n");
    f.close();
    {
      TRastlineF w(path);
      w.show();
      w.Edit2->setText("/scan/plan.tif");
      w.Edit1->setText("/out/plan.dxf");
      w.CheckBox1->setChecked(true);
      // Set after the window is built, since building it loads the coefficients. The values test
      // the number format of 15 significant digits: 0.1 + 0.2 is slightly above 0.3 in binary but
      // is written as 0.3, a third gets fifteen 3s, and 1e15 becomes 1E15.
      CorrectionCoefficients = {0.1 + 0.2, 0.0, 1e-5, 1.5, -0.000123, 1.0 / 3.0, 1e15, 12.375};
      QVERIFY(w.close());
      QVERIFY(messages_.isEmpty());
    }
    const QByteArray bytes = ReadAll(path);
    // Sections and comments that are not the program's own stay in front, byte for byte.
    QVERIFY(bytes.startsWith("; a comment that stays\r\n[other]\r\nkey=value\r\n"));
    const QByteArray expected[] = {
        "[\x83\x74\x83\x40\x83\x43\x83\x8B]\r\n",
        "\x93\xFC\x97\xCD\x96\xBC=/scan/plan.tif\r\n",
        "\x8F\x6F\x97\xCD\x96\xBC=/out/plan.dxf\r\n",
        "[/scan/plan.tif\x95\xCF\x8A\xB7]\r\n",
        "\r\nA=0.3\r\nB=0\r\nC=1E-5\r\nD=1.5\r\nE=-0.000123\r\nF=0.333333333333333\r\n"
        "G=1E15\r\nH=12.375\r\n\x8D\xC0\x95\x57\x95\xE2\x90\xB3=1\r\n",
    };
    for (const QByteArray& part : expected) QVERIFY2(bytes.contains(part), part.constData());
    QVERIFY(bytes.indexOf(expected[0]) < bytes.indexOf(expected[3]));
  }

  // Settings that cannot be written (for root too): the first close says so
  // once, with the path and the reason, and keeps the window; the next one
  // closes, without a word.
  void unwritableSettingsAreToldOnceThenTheWindowCloses_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("reason");
    // A plain file where a folder is needed gives ENOTDIR, and a folder where the file should be
    // gives EISDIR. Neither depends on permissions.
    QFile blocker(Path("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir_.path()).mkpath("folder.Ini"));
    QTest::newRow("folder below a file") << Path("blocker/rastline2.Ini") << int(ENOTDIR);
    QTest::newRow("folder in the file's place") << Path("folder.Ini") << int(EISDIR);
  }
  void unwritableSettingsAreToldOnceThenTheWindowCloses() {
    QFETCH(QString, path);
    QFETCH(int, reason);
    TRastlineF w(path);
    w.show();
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    const QString said =
        "設定ファイルに書き込めません: " + path + " (" + QString::fromStdString(std::strerror(reason)) + ")";
    QCOMPARE(messages_, QStringList{said});
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    // Still the one text from the first close; the second added nothing.
    QCOMPARE(messages_, QStringList{said});
  }

  // The second close tries again: settings that can be written by then are.
  void aSecondCloseStillWritesWhatItCan() {
    QVERIFY(QDir(dir_.path()).mkpath("later"));
    QFile blocker(Path("later/sub"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closed before the removal below, since an open file cannot be removed on each platform.
    blocker.close();
    TRastlineF w(Path("later/sub/rastline2.Ini"));
    w.show();
    w.Edit1->setText("/out/kept.dxf");
    QVERIFY(!w.close());
    // The obstacle gives way to a real folder between the two closes, so the second attempt can
    // succeed.
    QVERIFY(blocker.remove());
    QVERIFY(QDir(dir_.path()).mkpath("later/sub"));
    QVERIFY(w.close());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(ReadAll(Path("later/sub/rastline2.Ini")).contains("=/out/kept.dxf\r\n"));
  }

  // Tab and Shift+Tab walk the tab order through every control, the log too,
  // and type nothing into it.
  void tabKeysWalkTheTabOrder() {
    TRastlineF w(Path("none.Ini"));
    w.show();
    w.activateWindow();
    // Qt reports a focus widget only while one of its windows is active, and the key presses below
    // are sent to that widget.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QList<QWidget*> order = {w.Edit1,   w.Button1, w.Edit2,   w.Button2,  w.Button3,
                                   w.Button4, w.Memo1,   w.Button5, w.CheckBox1};
    w.Edit1->setFocus();
    // Nine steps for nine controls: at i = 9 the remainder is 0, so the last Tab must return to
    // Edit1. The backward walk starts there and reaches CheckBox1 first.
    for (qsizetype i = 1; i <= order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
    }
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("開始"));
  }

  // A file dragged from a file manager and dropped anywhere on the window is
  // taken as if chosen with the browse button; other drags are refused.
  void droppedFileIsTakenAsTheImage() {
    TRastlineF w(Path("none.Ini"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString image = saveWhiteImage(Path("dropped scan.tif"), 2, 2);
    const struct {
      const char* where;
      QPoint at;
    } places[] = {
        {"image name", w.Edit2->geometry().center()},
        {"DXF name", w.Edit1->geometry().center()},
        {"log", w.Memo1->geometry().center()},
        {"button", w.Button3->geometry().center()},
        {"bare window", {200, 66}},
    };
    for (const auto& place : places) {
      w.Edit2->setText("old.tif");
      w.Edit1->setText("old.dxf");
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(image)});
      // File managers often send the address as text too. A text field left to itself would insert
      // that text instead of taking the file.
      mime.setText(QUrl::fromLocalFile(image).toString());
      // Copy must be chosen although move is offered, because a move may let the source delete the
      // file afterwards.
      QCOMPARE(Drop(w, mime, place.at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction), Qt::CopyAction);
      QCOMPARE(w.Edit2->text(), image);
      // The space in the name shows that the URL is turned back into a plain path.
      QCOMPARE(w.Edit1->text(), Path("dropped scan.dxf"));
    }

    const struct {
      const char* what;
      QList<QUrl> urls;
      Qt::DropActions actions;
    } refused[] = {
        {"folder", {QUrl::fromLocalFile(dir_.path())}, Qt::CopyAction},
        {"web address", {QUrl("https://example.com/plan.tif")}, Qt::CopyAction},
        {"move only", {QUrl::fromLocalFile(image)}, Qt::MoveAction},
        {"no file", {}, Qt::CopyAction},
    };
    // Each refused drag also carries plain text and is aimed at the image field, which as an
    // ordinary line edit would accept it.
    for (const auto& r : refused) {
      w.Edit2->setText("old.tif");
      QMimeData mime;
      mime.setUrls(r.urls);
      mime.setText("text");
      QCOMPARE(Drop(w, mime, w.Edit2->geometry().center(), r.actions), Qt::IgnoreAction);
      QCOMPARE(w.Edit2->text(), QStringLiteral("old.tif"));
    }
  }

  void settingsButtonWithoutImageNameDoesNothing() {
    TRastlineF w(Path("none.Ini"));
    int opened = 0;
    // Counts the requests in place of opening the calibration window.
    w.setCalibrationOpener([&] { ++opened; });
    // An image loaded beforehand must survive a click with no name entered; the handle is compared
    // before and after.
    ImageHandle = IKFileLoad(saveWhiteImage(Path("keep.png"), 3, 2));
    const IKHandle before = ImageHandle;
    QVERIFY(before != 0);
    QTest::mouseClick(w.Button5, Qt::LeftButton);
    QCOMPARE(ImageHandle, before);
    QCOMPARE(opened, 0);

    w.Edit2->setText(saveWhiteImage(Path("cal.png"), 30, 20));
    QTest::mouseClick(w.Button5, Qt::LeftButton);
    QCOMPARE(opened, 1);
    QCOMPARE(ImageWidth, 30);
    QCOMPARE(ImageHeight, 20);

    w.Edit2->setText(Path("missing.png"));
    QTest::mouseClick(w.Button5, Qt::LeftButton);
    // A failed load leaves no image behind: the 30 × 20 one from the click before is gone too, and
    // nothing more is opened.
    QCOMPARE(ImageHandle, IKHandle(0));
    QCOMPARE(opened, 1);
    // The user reads why nothing opened.
    QCOMPARE(w.Memo1->toPlainText().split(u'\n').last(),
             QStringLiteral("ファイルを開けません (No such file or directory)"));
  }
};

// Builds the application object before any test runs; the windows and QuitWatch depend on it. The
// .moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
