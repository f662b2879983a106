// The reading controls through the real windows, wired as the program wires
// them: options stored and restored per image, the ink preview drawn, the
// millimetre command and the drawing it gives.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

#include "app/program_windows.h"
#include "app/run/app_state.h"
#include "calibration/window/PaintBoxWidget.h"
#include "calibration/window/ReadingOptionsDialog.h"
#include "imaging/kit/imagekit.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;

namespace {

// A 400 × 300 scan on gray paper (235) with a dark bar (40) across rows
// 100..109, at the given resolution (dots per metre; 0 = none).
QString writeScan(const QString& path, int dotsPerMeter) {
  QImage image(400, 300, QImage::Format_Grayscale8);
  image.fill(235);
  for (int y = 100; y < 110; ++y)
    for (int x = 20; x < 380; ++x) image.scanLine(y)[x] = 40;
  if (dotsPerMeter > 0) {
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.save(path, "PNG");
    return path;
  }
  // Qt always writes a resolution: a BMP's is cleared in its header.
  image.save(path, "BMP");
  QFile file(path);
  file.open(QIODevice::ReadWrite);
  file.seek(38);
  file.write(QByteArray(8, '\0'));
  return path;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class ReadingControlsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString settings_;
  std::unique_ptr<ProgramWindows> windows_;
  QStringList messages_;

  // The program started on image, as the settings file last named it.
  void Start(const QString& image) {
    windows_.reset();
    IniFile(settings_).WriteString(FileSection(), inputNameKey(), image);
    windows_ = std::make_unique<ProgramWindows>(settings_);
    windows_->main.Edit2->setText(image);
    windows_->main.Edit1->setText(dir_.filePath("out.dxf"));
    windows_->main.Button5->click();
    QVERIFY(windows_->calibration.isVisible());
  }

  // Presses 読取設定 and lets edit() set the modal dialog before accepting it.
  void setOptionsInDialog(const std::function<void(ReadingOptionsDialog&)>& edit, bool accept = true) {
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<ReadingOptionsDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      seen = true;
      edit(*dialog);
      accept ? dialog->accept() : dialog->reject();
    });
    windows_->calibration.ReadingButton->click();
    QVERIFY(seen);
  }

  ReadingOptions shownInDialog() {
    ReadingOptions shown;
    setOptionsInDialog([&](ReadingOptionsDialog& d) { shown = d.options(); }, false);
    return shown;
  }

  QString Stored(const QString& image, const QString& key) const {
    return IniFile(settings_).ReadString(ConversionSection(image), key, QStringLiteral("<none>"));
  }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    QVERIFY(dir_.isValid());
    settings_ = dir_.filePath("Rastline2.Ini");
    setMessageHandler([this](MessageKind, const QString&, const QString& text) {
      messages_ << text;
      return QMessageBox::Ok;
    });
  }

  void cleanupTestCase() {
    windows_.reset();
    setMessageHandler({});
  }

  void init() {
    QFile::remove(settings_);
    messages_.clear();
  }

  void optionsAreStoredPerImageAndLeaveTheCalibrationAlone() {
    const QString a = writeScan(dir_.filePath("a.png"), 11811);
    const QString b = writeScan(dir_.filePath("b.png"), 11811);
    {
      IniFile ini(settings_);
      ini.WriteString(ConversionSection(a), QStringLiteral("A"), QStringLiteral("0.5"));
      ini.WriteString(PointSection(a), pointCountKey(), QStringLiteral("1"));
      ini.WriteString(PointSection(a), QStringLiteral("1"), QStringLiteral("1,2,3,4"));
    }
    Start(a);
    QCOMPARE(shownInDialog(), ReadingOptions{});
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      d.fixedButton->setChecked(true);
      d.thresholdBox->setValue(200);
      d.speckBox->setValue(4);
      d.unitBox->setCurrentIndex(2);  // cm
    });
    QCOMPARE(Stored(a, whiteRuleKey()), QStringLiteral("200"));
    QCOMPARE(Stored(a, speckSizeKey()), QStringLiteral("4"));
    QCOMPARE(Stored(a, drawingUnitKey()), QStringLiteral("cm"));
    QCOMPARE(Stored(a, QStringLiteral("A")), QStringLiteral("0.5"));
    QCOMPARE(IniFile(settings_).ReadString(PointSection(a), QStringLiteral("1"), {}),
             QStringLiteral("1,2,3,4"));
    QCOMPARE(windows_->calibration.eA->text(), QStringLiteral("0.5"));

    // Another image has its own options; the first keeps its own.
    windows_->main.Edit2->setText(b);
    QCOMPARE(shownInDialog(), ReadingOptions{});
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.automaticButton->setChecked(true); });
    QCOMPARE(Stored(b, whiteRuleKey()), QStringLiteral("auto"));
    windows_->main.Edit2->setText(a);
    const ReadingOptions back = shownInDialog();
    QCOMPARE(back.white, (WhiteRule{WhiteRuleKind::Fixed, 200}));
    QCOMPARE(back.speckSize, 4);
    QCOMPARE(back.unit, DrawingUnit::Centimetre);

    // A cancelled dialog stores nothing.
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.adaptiveButton->setChecked(true); }, false);
    QCOMPARE(Stored(a, whiteRuleKey()), QStringLiteral("200"));
  }

  void inkPreviewShowsWhatTheRuleMakesInk() {
    const QString scan = writeScan(dir_.filePath("gray.png"), 11811);
    Start(scan);
    TIdispf& w = windows_->calibration;
    // 400 × 300 fitted into 569 × 569 at 569 / 400 view pixels an image
    // pixel, centred from view row 71: view row 100 is paper (image row 20),
    // view row 220 the bar (image row 105).
    const auto sample = [&w](int y) { return qGray(w.PaintBox1->grab().toImage().pixel(280, y)); };
    QCOMPARE(sample(100), 235);
    QCOMPARE(sample(220), 40);
    w.InkPreviewBox->setChecked(true);
    QVERIFY(messages_.isEmpty());
    QCOMPARE(sample(100), 0);  // under the exact rule gray paper is ink
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      d.fixedButton->setChecked(true);
      d.thresholdBox->setValue(200);
    });
    QCOMPARE(sample(100), 255);  // the preview follows a changed rule at once
    QCOMPARE(sample(220), 0);
    QVERIFY(w.InkPreviewAction->isChecked());
    w.InkPreviewAction->setChecked(false);
    QVERIFY(!w.InkPreviewBox->isChecked());
    QCOMPARE(sample(100), 235);
  }

  void millimetreCommandGivesTrueSizeTheRightWayUp() {
    const QString scan = writeScan(dir_.filePath("mm.png"), 15748);  // 400 dpi
    Start(scan);
    TIdispf& w = windows_->calibration;
    w.MillimetreButton->click();
    QVERIFY(messages_.isEmpty());
    const QStringList texts{w.eA->text(), w.eB->text(), w.eC->text(), w.eD->text(),
                            w.eE->text(), w.eF->text(), w.eG->text(), w.eH->text()};
    QCOMPARE(texts, (QStringList{"0.063500", "0.000000", "0.000000", "0.000000", "0.000000", "-0.063500",
                                 "0.000000", "18.986500"}));
    QCOMPARE(CorrectionCoefficients[0], 25.4 / 400);
    QCOMPARE(CorrectionCoefficients[5], -25.4 / 400);
    QCOMPARE(CorrectionCoefficients[7], static_cast<double>(299 * 25.4L / 400));
    QVERIFY(windows_->main.CheckBox1->isChecked());
    QCOMPARE(Stored(scan, drawingUnitKey()), QStringLiteral("mm"));

    // Converted with a rule that sees the bar: row 100 from column 20 to 379.
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      d.fixedButton->setChecked(true);
      d.thresholdBox->setValue(128);
    });
    windows_->main.Button3->click();
    const QByteArray dxf = ReadAll(dir_.filePath("out.dxf"));
    QVERIFY(dxf.contains("  9\r\n$INSUNITS\r\n 70\r\n     4\r\n"));
    QVERIFY(
        dxf.contains(" 10\r\n         1.27000\r\n 20\r\n        12.63650\r\n 11\r\n        24.06650\r\n"));
  }

  void millimetreCommandIsRefusedWithoutAResolution() {
    const QString scan = writeScan(dir_.filePath("nodpi.bmp"), 0);
    Start(scan);
    TIdispf& w = windows_->calibration;
    CorrectionCoefficients = kIdentityCoefficients;
    const QString before = w.eA->text();
    w.MillimetreButton->click();
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.front().contains(QStringLiteral("解像度")));
    QCOMPARE(w.eA->text(), before);
    QCOMPARE(CorrectionCoefficients, kIdentityCoefficients);
    QCOMPARE(Stored(scan, drawingUnitKey()), QStringLiteral("<none>"));
  }
};

QTEST_MAIN(ReadingControlsTest)
#include "reading_controls_test.moc"
