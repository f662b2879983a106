// The main window when its DXF file cannot be written while the run is under
// way (a full device) or at all (a folder in its place): one error box, no
// closing log line, the button back to its idle caption, and a next run that
// works.
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/RastlineU.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;

class MainWindowErrorsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QStringList messages_;
  QString image_;

  QString Path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    installFontSubstitution();
    setMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
      messages_ << text;
      return kind == MessageKind::Question ? QMessageBox::Yes : QMessageBox::Ok;
    });
    // Every other pixel inked: more DXF than the writer buffers, so the full
    // device fails in the middle of the rows.
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
      for (int x = (y & 1); x < image.width(); x += 2) image.setPixel(x, y, qRgb(0, 0, 0));
    image_ = Path("drawing.png");
    QVERIFY(image.save(image_));
    QVERIFY(::symlink("/dev/full", QFile::encodeName(Path("full.dxf")).constData()) == 0);
    QVERIFY(QDir(dir_.path()).mkdir("folder.dxf"));
  }
  void cleanupTestCase() { setMessageHandler({}); }

  void failedWriteShowsOneErrorAndTheNextRunWorks_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("failsMidway");
    QTest::newRow("full device") << Path("full.dxf") << true;
    QTest::newRow("folder in the file's place") << Path("folder.dxf") << false;
  }
  void failedWriteShowsOneErrorAndTheNextRunWorks() {
    QFETCH(QString, output);
    QFETCH(bool, failsMidway);
    messages_.clear();
    TRastlineF w(Path("none.Ini"));
    w.Edit2->setText(image_);
    w.Edit1->setText(output);
    QTest::mouseClick(w.Button3, Qt::LeftButton);

    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().contains(output), qPrintable(messages_.first()));
    const QStringList log = w.Memo1->toPlainText().split('\n');
    QVERIFY(!log.contains(QStringLiteral("終了")));
    QCOMPARE(log.contains(QStringLiteral("50")), failsMidway);
    QCOMPARE(w.Button3->text(), QStringLiteral("変　換"));
    QVERIFY(!w.running());
    QVERIFY(!w.ConversionBusy);

    messages_.clear();
    w.Edit1->setText(Path("good.dxf"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    QVERIFY(w.Memo1->toPlainText().endsWith(QStringLiteral("100\n終了")));
    QFile dxf(Path("good.dxf"));
    QVERIFY(dxf.open(QIODevice::ReadOnly));
    QVERIFY(dxf.readAll().endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
  }
};

QTEST_MAIN(MainWindowErrorsTest)
#include "main_window_errors_test.moc"
