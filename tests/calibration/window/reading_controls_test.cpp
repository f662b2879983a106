// The reading controls through the real windows, wired as the program wires
// them: options stored and restored per image, the ink preview drawn, the
// trace drawn over the scan (following the options, equal to the converted
// drawing, named under the mouse, computed without holding up the window),
// the millimetre command and the drawing it gives.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/program_windows.h"
#include "app/run/app_state.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/PaintBoxWidget.h"
#include "calibration/window/ReadingOptionsDialog.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_writer.h"
#include "geometry/world_mapping.h"
#include "imaging/kit/imagekit.h"
#include "record/choices.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "tests/text/text_sheet.h"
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

// 400 × 300 white with a stroke 5 px wide along row 60 from column 40 to
// 360, a circle of radius 50 about (200, 180) drawn 5 px wide and a dot of
// 6 × 6 px at (350..355, 250..255).
QString writeDrawing(const QString& path) {
  QImage image(400, 300, QImage::Format_Grayscale8);
  image.fill(255);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(40, 58, 321, 5, Qt::black);
  p.setPen(QPen(Qt::black, 5));
  p.drawEllipse(QPointF(200, 180), 50, 50);
  p.fillRect(350, 250, 6, 6, Qt::black);
  p.end();
  image.save(path, "PNG");
  return path;
}

// Where the image point p lies in the view, by the placement the view draws with.
QPoint viewOf(const TIdispf& w, QPointF p) {
  const ViewRectangle& r = w.View().ViewRect();
  const IKRect rect{r.Left, r.Top, r.Right, r.Bottom};
  ImagePlacement placement;
  placeImage(ImageWidth, ImageHeight, rect, placement);
  const double scale = static_cast<double>(placement.scale);
  return QPoint(static_cast<int>((p.x() + static_cast<double>(placement.offsetX)) / scale + rect.left),
                static_cast<int>((p.y() + static_cast<double>(placement.offsetY)) / scale + rect.top));
}

const QColor kTraceColour(255, 0, 200);

// Whether the trace's colour is drawn within a pixel of the view position v.
bool traceDrawnAt(TIdispf& w, QPoint v) {
  const QImage shown = w.PaintBox1->grab().toImage();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (QColor(shown.pixel(v.x() + dx, v.y() + dy)) == kTraceColour) return true;
  return false;
}

// The bare mouse moved over the view to v; the label's text after.
QString hoverAt(TIdispf& w, QPoint v) {
  QMouseEvent move(QEvent::MouseMove, v, w.PaintBox1->mapToGlobal(v), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w.PaintBox1, &move);
  return w.TraceInfoLabel->text();
}

// The number in a hover text such as "直線 長さ 320.00 画素".
double sizeIn(const QString& text) { return text.section(' ', 2, 2).toDouble(); }

template <typename T>
int countOf(const std::vector<TracedShape>& shapes) {
  return static_cast<int>(std::count_if(shapes.begin(), shapes.end(), [](const TracedShape& s) {
    return std::holds_alternative<T>(s.entity);
  }));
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

  // Another image chosen with 参　照 and opened with 設　定.
  void openOn(const QString& image) {
    windows_->main.takeImageName(image);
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
    openOn(b);
    QCOMPARE(shownInDialog(), ReadingOptions{});
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.automaticButton->setChecked(true); });
    QCOMPARE(Stored(b, whiteRuleKey()), QStringLiteral("auto"));
    openOn(a);
    const ReadingOptions back = shownInDialog();
    QCOMPARE(back.white, (WhiteRule{WhiteRuleKind::Fixed, 200}));
    QCOMPARE(back.speckSize, 4);
    QCOMPARE(back.unit, DrawingUnit::Centimetre);

    // A cancelled dialog stores nothing.
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.adaptiveButton->setChecked(true); }, false);
    QCOMPARE(Stored(a, whiteRuleKey()), QStringLiteral("200"));
  }

  void outputModeIsStoredPerImage() {
    const QString a = writeScan(dir_.filePath("oa.png"), 11811);
    const QString b = writeScan(dir_.filePath("ob.png"), 11811);
    Start(a);
    QCOMPARE(shownInDialog().output, OutputMode::Runs);
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.centerlineButton->setChecked(true); });
    QCOMPARE(Stored(a, outputModeKey()), QStringLiteral("中心線"));
    QCOMPARE(shownInDialog().output, OutputMode::Centerline);

    openOn(b);
    QCOMPARE(shownInDialog().output, OutputMode::Runs);
    QCOMPARE(Stored(b, outputModeKey()), QStringLiteral("<none>"));
    openOn(a);
    // A cancelled dialog stores nothing.
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.runsButton->setChecked(true); }, false);
    QCOMPARE(Stored(a, outputModeKey()), QStringLiteral("中心線"));
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.runsButton->setChecked(true); });
    QCOMPARE(Stored(a, outputModeKey()), QStringLiteral("ラン"));
    Start(a);  // read back by a program started afresh
    QCOMPARE(shownInDialog().output, OutputMode::Runs);
  }

  // 文字認識 is there to tick only with centre lines; ticked it stores
  // 文字=認識, read back by a program started afresh; runs read no text.
  void textReadingGoesWithCentreLines() {
    const QString a = writeScan(dir_.filePath("ta.png"), 11811);
    Start(a);
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      QVERIFY(!d.textBox->isEnabled());
      d.centerlineButton->setChecked(true);
      QVERIFY(d.textBox->isEnabled());
      d.textBox->setChecked(true);
    });
    QCOMPARE(Stored(a, textReadingKey()), QStringLiteral("認識"));
    Start(a);
    setOptionsInDialog(
        [](ReadingOptionsDialog& d) {
          QVERIFY(d.textBox->isEnabled() && d.textBox->isChecked());
          QVERIFY(d.options().readText);
          d.runsButton->setChecked(true);
          QVERIFY(!d.textBox->isEnabled());
          QVERIFY(!d.options().readText);
        },
        false);
    QCOMPARE(Stored(a, textReadingKey()), QStringLiteral("認識"));
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.textBox->setChecked(false); });
    QCOMPARE(Stored(a, textReadingKey()), QStringLiteral("なし"));
  }

  // 画層 is there to choose only with centre lines, offering every layer
  // mode; chosen it stores 画層, read back by a program started afresh; an
  // image that never chose keeps no key, and runs store none.
  void layersGoWithCentreLines() {
    const QString a = writeScan(dir_.filePath("la.png"), 11811);
    Start(a);
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      QCOMPARE(d.layersBox->count(), static_cast<int>(layerModeChoices().size()));
      QCOMPARE(d.layersBox->itemText(1), QStringLiteral("線幅別"));
      QVERIFY(!d.layersBox->isEnabled());
      d.centerlineButton->setChecked(true);
      QVERIFY(d.layersBox->isEnabled());
    });
    QCOMPARE(Stored(a, layerModeKey()), QStringLiteral("<none>"));
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.layersBox->setCurrentIndex(1); });
    QCOMPARE(Stored(a, layerModeKey()), QStringLiteral("線幅"));
    Start(a);
    setOptionsInDialog(
        [](ReadingOptionsDialog& d) {
          QCOMPARE(d.layersBox->currentIndex(), 1);
          QCOMPARE(d.options().layers, LayerMode::Pen);
          d.runsButton->setChecked(true);
          QVERIFY(!d.layersBox->isEnabled());
          QCOMPARE(d.options().layers, LayerMode::None);
        },
        false);
    QCOMPARE(Stored(a, layerModeKey()), QStringLiteral("線幅"));
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.layersBox->setCurrentIndex(0); });
    QCOMPARE(Stored(a, layerModeKey()), QStringLiteral("なし"));
  }

  // 自動 stores "auto" and leaves the size box disabled, its size kept.
  void specksFromTheSheetAreStoredAsAuto() {
    const QString a = writeScan(dir_.filePath("sa.png"), 11811);
    Start(a);
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      d.speckBox->setValue(6);
      d.speckAutoBox->setChecked(true);
      QVERIFY(!d.speckBox->isEnabled());
    });
    QCOMPARE(Stored(a, speckSizeKey()), QStringLiteral("auto"));
    Start(a);
    setOptionsInDialog(
        [](ReadingOptionsDialog& d) {
          QVERIFY(d.speckAutoBox->isChecked() && !d.speckBox->isEnabled());
          QCOMPARE(d.options().speckSize, kSpeckSizeFromSheet);
          d.speckAutoBox->setChecked(false);
          QVERIFY(d.speckBox->isEnabled());
          QCOMPARE(d.options().speckSize, 0);
        },
        false);
  }

  // With 文字認識 the overlay reads the strings first, off the UI thread:
  // each one boxed and named under the mouse, its glyphs not traced, the
  // dimension line under the figure still traced and named beside it.
  void readTextIsBoxedAndNamedOverTheScan() {
    CorrectionCoefficients = kIdentityCoefficients;
    testing::SheetDrawing d{
        900, 400, {{"縮尺 1:100", "IPAGothic", 40, 0, {100, 120}}}, {{150, 258, 750, 258}}};
    const QString scan = dir_.filePath("titled.png");
    QVERIFY(testing::renderTextSheet(d).save(scan));
    ReadingOptions reading;
    reading.output = OutputMode::Centerline;
    reading.readText = true;
    {
      IniFile ini(settings_);
      writeReadingOptions(ini, scan, reading);
    }
    Start(scan);
    TIdispf& w = windows_->calibration;
    w.TracePreviewBox->setChecked(true);
    QVERIFY(w.traceOverlay().computing());
    QTRY_VERIFY_WITH_TIMEOUT(!w.traceOverlay().computing(), 60000);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'|')));
    const TraceLayer& layer = w.traceOverlay().layer();
    QCOMPARE(layer.texts().size(), std::size_t{1});
    QCOMPARE(layer.shapes().size(), std::size_t{1});
    QVERIFY(std::holds_alternative<LineEntity>(layer.shapes().front().entity));

    const QString named = hoverAt(w, viewOf(w, {200, 105}));
    const QString prefix = QStringLiteral("文字 「縮尺 1:100」 高さ ");
    QVERIFY2(named.startsWith(prefix) && named.endsWith(QStringLiteral(" 画素")), qPrintable(named));
    QVERIFY2(std::abs(named.mid(prefix.size()).section(' ', 0, 0).toDouble() - 40) < 4, qPrintable(named));
    const TracedText& box = layer.texts().front();
    QVERIFY(traceDrawnAt(w, viewOf(w, (box.box[0] + box.box[1]) / 2)));
    QVERIFY(hoverAt(w, viewOf(w, {600, 258})).startsWith(QStringLiteral("直線 ")));
    w.TracePreviewBox->setChecked(false);
  }

  void traceIsDrawnOverTheScanAsTheConversionWritesIt() {
    CorrectionCoefficients = kIdentityCoefficients;
    const QString scan = writeDrawing(dir_.filePath("plan.png"));
    Start(scan);
    TIdispf& w = windows_->calibration;
    const QPoint onLine = viewOf(w, {200, 60});
    const QPoint onDot = viewOf(w, {352.5, 252.5});
    QVERIFY(!traceDrawnAt(w, onLine));

    w.TracePreviewBox->setChecked(true);
    QVERIFY(w.TracePreviewAction->isChecked());
    QVERIFY(w.traceOverlay().computing());
    QVERIFY(w.TraceInfoLabel->text().contains(QStringLiteral("計算中")));
    QTRY_VERIFY_WITH_TIMEOUT(!w.traceOverlay().computing(), 60000);
    QVERIFY(messages_.isEmpty());
    QCOMPARE(w.TraceInfoLabel->text(), QString());
    const std::vector<TracedShape>& shapes = w.traceOverlay().shapes();
    QCOMPARE(countOf<LineEntity>(shapes), 1);
    QCOMPARE(countOf<CircleEntity>(shapes), 1);
    QCOMPARE(countOf<PointEntity>(shapes), 1);
    QVERIFY(traceDrawnAt(w, onLine));
    QVERIFY(traceDrawnAt(w, onDot));

    // Zoomed in, the trace stays on its stroke.
    w.FormMouseWheelUp();
    w.FormMouseWheelUp();
    QVERIFY(traceDrawnAt(w, viewOf(w, {200, 60})) || !w.PaintBox1->rect().contains(viewOf(w, {200, 60})));
    QVERIFY(traceDrawnAt(w, viewOf(w, {250, 180})) || !w.PaintBox1->rect().contains(viewOf(w, {250, 180})));
    w.resetViewRect();

    // Named under the mouse: in pixels, then in world units once corrected.
    const QString inPixels = hoverAt(w, onLine);
    QVERIFY2(inPixels.startsWith(QStringLiteral("直線 長さ ")) && inPixels.endsWith(QStringLiteral(" 画素")),
             qPrintable(inPixels));
    QVERIFY(std::abs(sizeIn(inPixels) - 320) < 6);
    // The pointer leaving the view leaves no entity named.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.PaintBox1, &leave);
    QCOMPARE(w.TraceInfoLabel->text(), QString());
    const QString circle = hoverAt(w, viewOf(w, {250, 180}));
    QVERIFY2(circle.startsWith(QStringLiteral("円 半径 ")), qPrintable(circle));
    QVERIFY(std::abs(sizeIn(circle) - 50) < 2);
    QCOMPARE(hoverAt(w, viewOf(w, {100, 250})), QString());
    // The conversion's correction: the coefficients alone do not make it.
    CorrectionCoefficients = {0.5, 0, 0, 10, 0, -0.5, 0, 200};
    QVERIFY(hoverAt(w, onLine).endsWith(QStringLiteral(" 画素")));
    windows_->main.CheckBox1->setChecked(true);
    IniFile(settings_).WriteString(ConversionSection(scan), drawingUnitKey(), QStringLiteral("mm"));
    w.TracePreviewBox->setChecked(false);
    QCOMPARE(w.traceOverlay().shapes().size(), std::size_t{0});
    w.TracePreviewAction->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(!w.traceOverlay().computing(), 60000);
    const QString inWorld = hoverAt(w, onLine);
    QVERIFY2(inWorld.startsWith(QStringLiteral("直線 長さ ")) && inWorld.endsWith(QStringLiteral(" mm")),
             qPrintable(inWorld));
    QVERIFY(std::abs(sizeIn(inWorld) - sizeIn(inPixels) / 2) < 0.006);
    QVERIFY(std::abs(sizeIn(hoverAt(w, viewOf(w, {250, 180}))) - sizeIn(circle) / 2) < 0.006);
    CorrectionCoefficients = kIdentityCoefficients;
    windows_->main.CheckBox1->setChecked(false);

    // A changed option traces again: speck removal takes the dot away.
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      d.speckBox->setValue(40);
      d.centerlineButton->setChecked(true);
    });
    QVERIFY(w.traceOverlay().computing());
    QTRY_VERIFY_WITH_TIMEOUT(!w.traceOverlay().computing(), 60000);
    QCOMPARE(countOf<PointEntity>(w.traceOverlay().shapes()), 0);
    QVERIFY(!traceDrawnAt(w, onDot));
    QVERIFY(traceDrawnAt(w, onLine));

    // The conversion writes exactly these entities: written again through the
    // same mapping and writer, the two files are equal byte for byte.
    windows_->main.CheckBox1->setChecked(false);
    windows_->main.Button3->click();
    QVERIFY(windows_->main.Memo1->toPlainText().endsWith(QStringLiteral("終了 図形数 2")));
    const QString expected = dir_.filePath("expected.dxf");
    {
      DxfFile file(QFile::encodeName(expected).toStdString());
      DxfDrawing dxf(file, "0");
      WorldMapping world(Correction::flipRows(300), dxf);
      file.WriteDxfPrologue(insUnitsCode(DrawingUnit::Millimetre));
      for (const TracedShape& s : w.traceOverlay().shapes()) world.add(s.entity);
      file.WriteDxfEpilogue();
      file.close();
    }
    // The run reloaded the image: the overlay is taken from the new handle.
    QCOMPARE(ReadAll(dir_.filePath("out.dxf")), ReadAll(expected));
  }

  // With 画層 by pen the overlay shows what the file holds: the dashes of a
  // dashed line one shape drawn DASHED, each shape in its layer's colour,
  // and the hover names the layer and the line type.
  void layersColourTheTraceAndAreNamed() {
    CorrectionCoefficients = kIdentityCoefficients;
    QImage image(400, 300, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(40, 59, 320, 3, Qt::black);  // the light pen, solid
    for (int x = 40; x < 200; x += 32) p.fillRect(x, 139, 20, 3, Qt::black);
    p.setPen(QPen(Qt::black, 9));
    p.drawEllipse(QPointF(280, 220), 50, 50);  // the heavy pen
    p.end();
    const QString scan = dir_.filePath("layers.png");
    image.save(scan, "PNG");
    {
      IniFile ini(settings_);
      ReadingOptions reading;
      reading.output = OutputMode::Centerline;
      reading.layers = LayerMode::Pen;
      writeReadingOptions(ini, scan, reading);
    }
    Start(scan);
    TIdispf& w = windows_->calibration;
    w.TracePreviewBox->setChecked(true);
    QTRY_VERIFY(!w.traceOverlay().computing());
    QVERIFY(messages_.isEmpty());
    const std::vector<TracedShape>& shapes = w.traceOverlay().shapes();
    QCOMPARE(countOf<LineEntity>(shapes), 2);
    QCOMPARE(countOf<CircleEntity>(shapes), 1);
    const QString dashed = hoverAt(w, viewOf(w, {50, 140}));
    QVERIFY2(dashed.startsWith(QStringLiteral("直線 ")) &&
                 dashed.endsWith(QStringLiteral("　画層 PEN-3PX　線種 DASHED")),
             qPrintable(dashed));
    const QString solid = hoverAt(w, viewOf(w, {200, 60}));
    QVERIFY2(solid.endsWith(QStringLiteral("　画層 PEN-3PX")), qPrintable(solid));
    QVERIFY2(hoverAt(w, viewOf(w, {330, 220})).endsWith(QStringLiteral("　画層 PEN-9PX")), qPrintable(solid));
    // The light pen's layer is drawn in the trace's colour, the heavy one's in blue.
    QVERIFY(traceDrawnAt(w, viewOf(w, {200, 60})));
    QVERIFY(!traceDrawnAt(w, viewOf(w, {330, 220})));
    const QImage shown = w.PaintBox1->grab().toImage();
    const QPoint onCircle = viewOf(w, {330, 220});
    bool blue = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        blue = blue || QColor(shown.pixel(onCircle + QPoint(dx, dy))) == QColor(0, 0, 255);
    QVERIFY(blue);
    w.TracePreviewBox->setChecked(false);
  }

  void newerTraceReplacesTheOlder() {
    const QString scan = writeDrawing(dir_.filePath("plan2.png"));
    Start(scan);
    TIdispf& w = windows_->calibration;
    w.TracePreviewBox->setChecked(true);
    // Asked again at once, before the first trace can have been handed over.
    {
      ReadingOptions without;
      without.speckSize = 40;
      IniFile ini(settings_);
      writeReadingOptions(ini, scan, without);
    }
    w.showTracePreview(true);
    QTRY_VERIFY_WITH_TIMEOUT(!w.traceOverlay().computing(), 60000);
    QCOMPARE(countOf<PointEntity>(w.traceOverlay().shapes()), 0);
    // Nothing older comes in late.
    QTest::qWait(200);
    QCOMPARE(countOf<PointEntity>(w.traceOverlay().shapes()), 0);
    QCOMPARE(countOf<LineEntity>(w.traceOverlay().shapes()), 1);
  }

  // The window keeps answering while an A0 sheet (200 dpi) is traced: the
  // worst gap between the timer's ticks, with repaints and wheel notches
  // among them, stays well below the trace's own time (seconds), which is
  // what a window waiting on the trace would show. Bound generous for a
  // loaded machine whose cores the trace's threads share with the window.
  void windowAnswersWhileTheTraceIsComputed() {
    const QString path = dir_.filePath("a0.png");
    {
      QImage sheet(6622, 9362, QImage::Format_Grayscale8);
      sheet.fill(255);
      QPainter p(&sheet);
      p.setPen(QPen(Qt::black, 4));
      for (int x = 100; x < sheet.width(); x += 300) p.drawLine(x, 50, x + 120, sheet.height() - 50);
      for (int y = 100; y < sheet.height(); y += 300) p.drawLine(50, y, sheet.width() - 50, y + 80);
      for (int y = 250; y < sheet.height(); y += 600) p.drawEllipse(QPoint(sheet.width() / 2, y), 90, 90);
      p.end();
      QVERIFY(sheet.save(path, "PNG"));
    }
    Start(path);
    TIdispf& w = windows_->calibration;
    w.PaintBox1->grab();  // the scan drawn once, as a window shown before
    w.TracePreviewBox->setChecked(true);
    QVERIFY(w.traceOverlay().computing());
    qint64 worst = 0;
    int ticks = 0;
    QElapsedTimer gap;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
      worst = std::max(worst, gap.restart());
      ++ticks;
      if (ticks % 10 == 0) {
        QWheelEvent wheel(QPointF(200, 200), w.PaintBox1->mapToGlobal(QPointF(200, 200)), {},
                          {0, ticks % 20 ? 120 : -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(w.PaintBox1, &wheel);
      }
      w.PaintBox1->repaint();
    });
    gap.start();
    ticker.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(!w.traceOverlay().computing(), 300000);
    ticker.stop();
    qInfo("A0 trace: %d ticks, worst gap %lld ms", ticks, worst);
    QVERIFY(ticks > 10);
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
    QVERIFY(messages_.isEmpty());
    QVERIFY(w.traceOverlay().shapes().size() > 50);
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

  // The adaptive share and the local rule through the dialog: stored as
  // their texts, shown again, and drawn by the ink preview.
  void sharedAndLocalRulesAreStoredAndPreviewed() {
    const QString scan = writeScan(dir_.filePath("rules.png"), 11811);
    Start(scan);
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      d.adaptiveButton->setChecked(true);
      d.percentBox->setValue(30);
    });
    QCOMPARE(Stored(scan, whiteRuleKey()), QStringLiteral("adaptive:30"));
    WhiteRule thirty{WhiteRuleKind::Adaptive};
    thirty.percent = 30;
    QCOMPARE(shownInDialog().white, thirty);
    setOptionsInDialog([](ReadingOptionsDialog& d) {
      QVERIFY(d.percentBox->isEnabled());
      d.localButton->setChecked(true);
      QVERIFY(!d.percentBox->isEnabled());
    });
    QCOMPARE(Stored(scan, whiteRuleKey()), QStringLiteral("local"));
    QCOMPARE(shownInDialog().white, WhiteRule{WhiteRuleKind::Local});

    // Gray paper is paper and the bar ink under the local rule.
    TIdispf& w = windows_->calibration;
    const auto sample = [&w](int y) { return qGray(w.PaintBox1->grab().toImage().pixel(280, y)); };
    w.InkPreviewBox->setChecked(true);
    QVERIFY(messages_.isEmpty());
    QCOMPARE(sample(100), 255);
    QCOMPARE(sample(220), 0);
    w.InkPreviewBox->setChecked(false);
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

  // Options that cannot be read: the dialog names them and offers their
  // defaults, the others as stored; cancelled, it writes nothing, and ミリ単位
  // writes the unit alone. The previews say why they cannot start.
  void optionsThatCannotBeReadAreNamedAndNotWrittenOver() {
    const QString scan = writeScan(dir_.filePath("damaged.png"), 15748);
    {
      IniFile ini(settings_);
      ini.WriteString(ConversionSection(scan), whiteRuleKey(), QStringLiteral("adaptive:0"));
      ini.WriteString(ConversionSection(scan), speckSizeKey(), QStringLiteral("3"));
    }
    Start(scan);
    const QString named = "設定ファイルの値を読めません: [" + ConversionSection(scan) + "] 白判定=adaptive:0";
    TIdispf& w = windows_->calibration;
    ReadingOptions offered;
    offered.speckSize = 3;
    QCOMPARE(shownInDialog(), offered);
    QCOMPARE(messages_, QStringList{named});
    QCOMPARE(Stored(scan, whiteRuleKey()), QStringLiteral("adaptive:0"));

    // Each preview says so once and unticks its box and menu item.
    for (QCheckBox* box : {w.InkPreviewBox, w.TracePreviewBox}) {
      messages_.clear();
      box->setChecked(true);
      QCOMPARE(messages_, QStringList{named});
      QVERIFY(!box->isChecked());
    }
    QVERIFY(!w.InkPreviewAction->isChecked());
    QVERIFY(!w.TracePreviewAction->isChecked());

    w.MillimetreButton->click();
    QCOMPARE(Stored(scan, drawingUnitKey()), QStringLiteral("mm"));
    QCOMPARE(Stored(scan, whiteRuleKey()), QStringLiteral("adaptive:0"));
    QCOMPARE(Stored(scan, speckSizeKey()), QStringLiteral("3"));

    // Chosen again in the dialog, the value is the user's.
    setOptionsInDialog([](ReadingOptionsDialog& d) { d.exactButton->setChecked(true); });
    QCOMPARE(Stored(scan, whiteRuleKey()), QStringLiteral("exact"));
    QCOMPARE(Stored(scan, drawingUnitKey()), QStringLiteral("mm"));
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

  // ミリ単位 after a fit: the fit's residuals and RMS go (they describe other
  // coefficients); Ctrl+Z brings back the coefficients, the transform, the
  // residuals, the RMS and the drawing unit as they were.
  void millimetreCommandClearsTheFitAndIsUndone() {
    const QString scan = writeScan(dir_.filePath("fit.png"), 15748);
    {
      IniFile ini(settings_);
      const QStringList records{"0,0,0,0", "300,0,150,0", "0,200,0,100", "300,200,150,100", "100,100,51,50"};
      ini.WriteString(PointSection(scan), pointCountKey(), QString::number(records.size()));
      for (int i = 0; i < records.size(); ++i)
        ini.WriteString(PointSection(scan), QString::number(i + 1), records[i]);
    }
    Start(scan);
    TIdispf& w = windows_->calibration;
    w.TransformBox->setCurrentIndex(static_cast<int>(TransformKind::Affine));
    w.Button2->click();
    QVERIFY(messages_.isEmpty());
    const auto shown = [&w] {
      QStringList texts{w.eA->text(), w.eF->text(), w.RmsLabel->text(), w.RmsPixelsLabel->text()};
      for (int c = 5; c <= 7; ++c) texts << w.SG1->cell(5, c);
      return texts;
    };
    const QStringList fitted = shown();
    QVERIFY(!w.RmsLabel->text().isEmpty() && !w.SG1->cell(5, 5).isEmpty());
    const Coefficients fittedCoefficients = CorrectionCoefficients;

    w.MillimetreButton->click();
    QCOMPARE(shown().mid(2), QStringList(5, QString()));
    QCOMPARE(w.chosenTransform(), TransformKind::Bilinear);

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.SG1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(), fitted);
    QCOMPARE(w.chosenTransform(), TransformKind::Affine);
    QCOMPARE(CorrectionCoefficients, fittedCoefficients);
    QCOMPARE(readReadingOptions(IniFile(settings_), scan).unit, DrawingUnit::None);
    QCOMPARE(w.Table().PointCount(), 5);
  }
};

QTEST_MAIN(ReadingControlsTest)
#include "reading_controls_test.moc"
