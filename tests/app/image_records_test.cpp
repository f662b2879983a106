// What the windows show and store belongs to the image they show: the
// program's windows on plan.png (400 × 300) and drawing.png (1600 × 100, ink
// along row 50 from column 50 to 1550) and one settings file, driven as a
// user would: 参　照, 設　定, the entry dialog, 計　算, closing, 変　換.
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/program_windows.h"
#include "app/run/app_state.h"
#include "calibration/window/GridWidget.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;

namespace {

QString saveImage(const QString& path, int w, int h, int row, int from, int to) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int x = from; x <= to; ++x) image.setPixel(x, row, qRgb(0, 0, 0));
  image.save(path);
  return path;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// plan.png's crosses and their world positions: X = 0.5·x + 100, Y = −0.5·y + 2000.
const QStringList kPlanPoints = {"40,40,120,1980", "320,40,260,1980", "40,250,120,1875", "320,250,260,1875"};

}  // namespace

class ImageRecordsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString settings_;
  QString plan_;
  QString drawing_;
  QStringList messages_;

  QString Stored(const QString& section, const QString& key) const {
    return IniFile(settings_).ReadString(section, key, QStringLiteral("<none>"));
  }
  void writePoints(const QString& image, const QStringList& records) const {
    IniFile ini(settings_);
    ini.WriteString(PointSection(image), pointCountKey(), QString::number(records.size()));
    for (int i = 0; i < records.size(); ++i)
      ini.WriteString(PointSection(image), QString::number(i + 1), records[i]);
  }
  static void choose(ProgramWindows& w, const QString& image) {
    w.main.setFileChooser([image](FileDialogKind, QWidget*) { return std::optional<QString>(image); });
    QTest::mouseClick(w.main.Button2, Qt::LeftButton);
  }
  static void openCalibration(ProgramWindows& w) {
    QTest::mouseClick(w.main.Button5, Qt::LeftButton);
    QVERIFY(w.calibration.isVisible());
  }
  // Each of kPlanPoints registered through the entry dialog, then 計　算.
  static void calibrate(ProgramWindows& w) {
    for (int i = 0; i < kPlanPoints.size(); ++i) {
      const QStringList f = kPlanPoints[i].split(',');
      w.entry.setFields({QString::number(i + 1), f[0], f[1], f[2], f[3]});
      QTest::mouseClick(w.entry.Button1, Qt::LeftButton);
    }
    QTest::mouseClick(w.calibration.Button2, Qt::LeftButton);
    QCOMPARE(w.calibration.eA->text(), QStringLiteral("0.500000"));
  }
  static QStringList PointsShown(const ProgramWindows& w) {
    QStringList points;
    for (int r = 1; r <= w.calibration.Table().PointCount(); ++r)
      points << QStringList{w.calibration.SG1->cell(r, 1), w.calibration.SG1->cell(r, 2),
                            w.calibration.SG1->cell(r, 3), w.calibration.SG1->cell(r, 4)}
                    .join(',');
    return points;
  }
  QStringList PointsStored(const QString& image) const {
    const IniFile ini(settings_);
    QStringList points;
    for (const auto& [number, record] : readPointRecords(ini, image)) points << record;
    return points;
  }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    QVERIFY(dir_.isValid());
    settings_ = dir_.filePath("Rastline2.Ini");
    plan_ = saveImage(dir_.filePath("plan.png"), 400, 300, 100, 80, 239);
    drawing_ = saveImage(dir_.filePath("drawing.png"), 1600, 100, 50, 50, 1550);
    setMessageHandler([this](MessageKind, const QString&, const QString& text) {
      messages_ << text;
      return QMessageBox::Ok;
    });
  }
  void init() {
    QFile::remove(settings_);
    messages_.clear();
  }
  void cleanup() { QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n'))); }

  // Calibrated and closed on plan.png, then 設　定 on drawing.png: the window
  // shows drawing.png's (no) points and coefficients, and its close stores
  // them under drawing.png; plan.png keeps its own, shown again on return.
  void settingsButtonShowsTheChosenImagesCalibration() {
    {
      ProgramWindows w(settings_);
      choose(w, plan_);
      openCalibration(w);
      calibrate(w);
      w.calibration.close();
      choose(w, drawing_);
      openCalibration(w);
      QCOMPARE(w.calibration.Table().PointCount(), 0);
      QCOMPARE(w.calibration.eA->text(), QStringLiteral("1.0"));
      QCOMPARE(w.calibration.eD->text(), QStringLiteral("0.0"));
      w.calibration.close();
      QCOMPARE(Stored(PointSection(drawing_), pointCountKey()), QStringLiteral("0"));
      QCOMPARE(PointsStored(plan_), kPlanPoints);

      choose(w, plan_);
      openCalibration(w);
      QCOMPARE(PointsShown(w), kPlanPoints);
      QCOMPARE(w.calibration.eA->text().toDouble(), 0.5);
      QCOMPARE(w.calibration.eD->text().toDouble(), 100.0);
      QCOMPARE(CorrectionCoefficients[0], 0.5);
      QVERIFY(w.main.close());
    }
    QCOMPARE(readCoefficients(IniFile(settings_), plan_)[3], 100.0);
    QCOMPARE(readCoefficients(IniFile(settings_), drawing_), kIdentityCoefficients);
  }

  // The settings last named another image; plan.png's five points are read
  // when plan.png is chosen, and its close keeps them.
  void choosingAnImageReadsItsStoredPoints() {
    const QString other = dir_.filePath("other.png");
    writePoints(plan_, kPlanPoints + QStringList{"200,150,203,1929"});
    {
      IniFile ini(settings_);
      ini.WriteString(FileSection(), inputNameKey(), other);
      ini.WriteString(ConversionSection(other), QStringLiteral("A"), QStringLiteral("3"));
    }
    ProgramWindows w(settings_);
    QCOMPARE(w.calibration.eA->text(), QStringLiteral("3"));
    choose(w, plan_);
    openCalibration(w);
    QCOMPARE(w.calibration.Table().PointCount(), 5);
    QCOMPARE(w.calibration.eA->text(), QStringLiteral("1.0"));
    w.calibration.close();
    QCOMPARE(Stored(PointSection(plan_), pointCountKey()), QStringLiteral("5"));
    QCOMPARE(Stored(ConversionSection(other), QStringLiteral("A")), QStringLiteral("3"));
  }

  // Fifteen points imported for drawing.png stay drawing.png's: plan.png's
  // four survive choosing it, opening and closing the window.
  void importedPointsStayWithTheirImage() {
    writePoints(plan_, kPlanPoints);
    IniFile(settings_).WriteString(FileSection(), inputNameKey(), drawing_);
    const QString csv = dir_.filePath("fifteen.csv");
    {
      QFile f(csv);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("x,y,X,Y,enabled\n");
      for (int i = 0; i < 15; ++i)
        f.write(QStringLiteral("%1,%2,%1,%2,1\n").arg(i * 100).arg(i % 4).toUtf8());
    }
    ProgramWindows w(settings_);
    openCalibration(w);
    w.calibration.importPoints(csv);
    QCOMPARE(w.calibration.Table().PointCount(), 15);
    choose(w, plan_);
    openCalibration(w);
    QCOMPARE(PointsShown(w), kPlanPoints);
    w.calibration.close();
    QCOMPARE(PointsStored(plan_), kPlanPoints);
    QCOMPARE(PointsStored(drawing_).size(), 15);
  }

  // Another image chosen, or typed, while the window is open: the window
  // stores what it shows under the image it shows, as its close does, and
  // closes; reading options edited later are the new image's.
  void choosingAnotherImageClosesTheWindowOnTheFirst() {
    ProgramWindows w(settings_);
    choose(w, plan_);
    openCalibration(w);
    w.entry.setFields({"1", "40", "40", "120", "1980"});
    QTest::mouseClick(w.entry.Button1, Qt::LeftButton);
    QTest::mouseClick(w.calibration.Button3, Qt::LeftButton);  // すべてクリア, not stored yet
    choose(w, drawing_);
    QVERIFY(!w.calibration.isVisible());
    QCOMPARE(Stored(PointSection(plan_), pointCountKey()), QStringLiteral("0"));
    QVERIFY(w.main.CheckBox1->isChecked() == false);
    QCOMPARE(Stored(ConversionSection(plan_), correctionSwitchKey()), QStringLiteral("1"));

    openCalibration(w);
    QCOMPARE(ImageWidth, 1600);
    // A name typed into the field is taken once the typing is done.
    w.main.Edit2->selectAll();
    QTest::keyClicks(w.main.Edit2, plan_);
    QVERIFY(w.calibration.isVisible());
    QTest::keyClick(w.main.Edit2, Qt::Key_Return);
    QVERIFY(!w.calibration.isVisible());
    // drawing.png's close stored its (empty) table and ticked its switch.
    QCOMPARE(Stored(PointSection(drawing_), pointCountKey()), QStringLiteral("0"));
    QCOMPARE(Stored(ConversionSection(drawing_), correctionSwitchKey()), QStringLiteral("1"));
  }

  // Calibrated on plan.png, then drawing.png chosen and converted: in pixels,
  // with its own switch (off) and identity stored for it; plan.png keeps its
  // switch and coefficients.
  void neverCalibratedImageConvertsWithoutCorrection() {
    {
      ProgramWindows w(settings_);
      choose(w, plan_);
      openCalibration(w);
      calibrate(w);
      w.calibration.close();
      QVERIFY(w.main.CheckBox1->isChecked());
      choose(w, drawing_);
      QVERIFY(!w.main.CheckBox1->isChecked());
      QCOMPARE(CorrectionCoefficients, kIdentityCoefficients);
      QTest::mouseClick(w.main.Button3, Qt::LeftButton);
      QVERIFY(w.main.Memo1->toPlainText().endsWith(QStringLiteral("終了")));
      QVERIFY(w.main.close());
    }
    const QByteArray dxf = ReadAll(dir_.filePath("drawing.dxf"));
    QVERIFY(dxf.contains("\r\n 10\r\n        50.00000\r\n"));
    QVERIFY(dxf.contains("\r\n 11\r\n      1550.00000\r\n"));
    QCOMPARE(Stored(ConversionSection(drawing_), correctionSwitchKey()), QStringLiteral("0"));
    QCOMPARE(Stored(ConversionSection(drawing_), QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(Stored(ConversionSection(plan_), correctionSwitchKey()), QStringLiteral("1"));
    QCOMPARE(Stored(ConversionSection(plan_), QStringLiteral("A")), QStringLiteral("0.5"));
  }

  // When the image being left cannot be stored, the choice is refused: both
  // names stay, and so does what the windows hold.
  void imageThatCannotBeStoredIsNotLeft() {
    QVERIFY(QDir(dir_.path()).mkpath("folder.Ini"));
    ProgramWindows w(dir_.filePath("folder.Ini"));
    w.main.Edit1->setText(QStringLiteral("kept.dxf"));
    choose(w, plan_);
    QCOMPARE(messages_.size(), 1);
    messages_.clear();
    QVERIFY(w.main.Edit2->text().isEmpty());
    QCOMPARE(w.main.Edit1->text(), QStringLiteral("kept.dxf"));
  }
};

QTEST_MAIN(ImageRecordsTest)
#include "image_records_test.moc"
