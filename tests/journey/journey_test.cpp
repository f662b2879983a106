// A user's whole journey through the real windows, headless: choose a scan,
// open the calibration window on it, pick four control points and a check
// point with the right mouse button, compute the correction, close the
// window, convert, and read back the DXF file and the settings file.
//
// The world coordinates of the marks follow X = 0.5·x + 100, Y = −0.5·y + 2000
// (x, y image pixels), so every expected number below is worked out by hand.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/run/app_state.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/PaintBoxWidget.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "tests/journey/journey_scene.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;
using journey::Marks;

namespace {

struct Line {
  double x1, y1, x2, y2;
  friend bool operator==(const Line&, const Line&) = default;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The LINE entities of an ASCII DXF file, from their group codes 10, 20, 11, 21.
QList<Line> linesOf(const QByteArray& dxf) {
  const QList<QByteArray> lines = dxf.split('\n');
  QList<Line> result;
  for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
    const QByteArray code = lines[i].trimmed();
    const QByteArray value = lines[i + 1].trimmed();
    if (code == "0" && value == "LINE") {
      result.append(Line{});
    } else if (!result.isEmpty()) {
      const double number = value.toDouble();
      if (code == "10") result.last().x1 = number;
      if (code == "20") result.last().y1 = number;
      if (code == "11") result.last().x2 = number;
      if (code == "21") result.last().y2 = number;
    }
  }
  return result;
}

QString record(const journey::Mark& m) {
  return QStringLiteral("%1,%2,%3,%4").arg(m.pixel.x()).arg(m.pixel.y()).arg(m.worldX, m.worldY);
}

}  // namespace

class JourneyTest : public QObject {
  Q_OBJECT

 private:
  QStringList messages_;

  static QStringList Row(const TIdispf& calibration, int r) {
    QStringList cells;
    for (int c = 0; c < 8; ++c) cells << calibration.SG1->cell(r, c);
    return cells;
  }

  static QStringList CoefficientTexts(const TIdispf& c) {
    QStringList texts;
    for (const QLineEdit* e : {c.eA, c.eB, c.eC, c.eD, c.eE, c.eF, c.eG, c.eH}) texts << e->text();
    return texts;
  }

  // Right-click on mark number `row`, "新点追加", type its world position, "登録".
  void addPoint(journey::ProgramWindows& w, int row) {
    const journey::Mark& m = Marks()[row - 1];
    journey::rightClick(w.calibration, journey::viewPositionOf(w.calibration, m.pixel));
    QVERIFY(w.calibration.PopupMenu1->isVisible());
    QVERIFY(!w.entry.isVisible());
    journey::chooseAddNewPoint(w.calibration);
    QVERIFY(!w.calibration.PopupMenu1->isVisible());
    QVERIFY(w.entry.isVisible());
    QCOMPARE(w.entry.windowTitle(), QString::number(row));
    QCOMPARE(w.entry.eInX->text(), QString::number(m.pixel.x()));
    QCOMPARE(w.entry.eInY->text(), QString::number(m.pixel.y()));
    QCOMPARE(w.entry.eOutX->text(), QString());
    journey::typeWorld(w.entry, m.worldX, m.worldY);
    QTest::mouseClick(w.entry.Button1, Qt::LeftButton);
    QVERIFY(!w.entry.isVisible());
    QCOMPARE(Row(w.calibration, row).mid(0, 5),
             (QStringList{QString::number(row), QString::number(m.pixel.x()), QString::number(m.pixel.y()),
                          m.worldX, m.worldY}));
  }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    setMessageHandler([this](MessageKind, const QString&, const QString& text) {
      messages_ << text;
      return QMessageBox::Ok;
    });
  }
  void cleanupTestCase() { setMessageHandler({}); }

  void calibrateAScanThenConvertIt() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("rastline2.Ini"));
    const QString image = dir.filePath(QStringLiteral("plan.png"));
    const QString dxf = dir.filePath(QStringLiteral("plan.dxf"));
    QVERIFY(journey::drawScan().save(image));
    {
      journey::ProgramWindows w(settings);
      w.main.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w.main));

      // Choose the scan: the DXF name is proposed from it.
      w.main.setFileChooser([&](FileDialogKind kind, QWidget*) -> std::optional<QString> {
        if (kind == FileDialogKind::OpenImage) return image;
        return std::nullopt;
      });
      QTest::mouseClick(w.main.Button2, Qt::LeftButton);
      QCOMPARE(w.main.Edit2->text(), image);
      QCOMPARE(w.main.Edit1->text(), dxf);
      QVERIFY(!w.main.CheckBox1->isChecked());

      // "設　定　" opens the calibration window on the whole scan.
      QTest::mouseClick(w.main.Button5, Qt::LeftButton);
      QVERIFY(QTest::qWaitForWindowExposed(&w.calibration));
      QCOMPARE(ImageWidth, 400);
      QCOMPARE(ImageHeight, 300);
      QCOMPARE(w.calibration.View().ViewRect(), (ViewRectangle{0, 0, 569, 569}));

      for (int row = 1; row <= 4; ++row) {
        addPoint(w, row);
        if (QTest::currentTestFailed()) return;
      }
      // Each point is marked where its cross lies: the blue circles span the
      // outermost crosses, 4 view pixels around each.
      const QPoint topLeft = journey::viewPositionOf(w.calibration, Marks()[0].pixel);
      const QPoint bottomRight = journey::viewPositionOf(w.calibration, Marks()[3].pixel);
      const QImage view = w.calibration.PaintBox1->grab().toImage();
      QRect blue;
      for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
          const QRgb c = view.pixel(x, y);
          if (qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200) blue |= QRect(x, y, 1, 1);
        }
      QCOMPARE(blue, QRect(topLeft - QPoint(4, 4), bottomRight + QPoint(3, 3)));

      // "計　算": X = 0.5·x + 100, Y = −0.5·y + 2000, and the four points fit exactly.
      const QStringList coefficients{"0.500000", "0.000000",  "0.000000", "100.000000",
                                     "0.000000", "-0.500000", "0.000000", "2000.000000"};
      const Coefficients solved{0.5, 0.0, 0.0, 100.0, 0.0, -0.5, 0.0, 2000.0};
      QTest::mouseClick(w.calibration.Button2, Qt::LeftButton);
      QCOMPARE(CoefficientTexts(w.calibration), coefficients);
      for (const QLineEdit* e : {w.calibration.eA, w.calibration.eD, w.calibration.eH})
        QCOMPARE(e->cursorPosition(), 0);  // the narrow fields show the start of their texts
      QCOMPARE(CorrectionCoefficients, solved);
      const QStringList residuals[] = {
          {"      0.000", "    120.000", "   1980.000"},
          {"      0.000", "    260.000", "   1980.000"},
          {"      0.000", "    120.000", "   1875.000"},
          {"      0.000", "    260.000", "   1875.000"},
      };
      for (int row = 1; row <= 4; ++row) QCOMPARE(Row(w.calibration, row).mid(5), residuals[row - 1]);

      // A fifth point only checks: the coefficients stay, its residual is
      // the distance from (200, 1925) to the typed (203, 1929).
      addPoint(w, 5);
      if (QTest::currentTestFailed()) return;
      QCOMPARE(w.calibration.SG1->rowCount(), 6);
      QTest::mouseClick(w.calibration.Button2, Qt::LeftButton);
      QCOMPARE(CoefficientTexts(w.calibration), coefficients);
      QCOMPARE(CorrectionCoefficients, solved);
      QCOMPARE(Row(w.calibration, 5).mid(5), (QStringList{"      5.000", "    200.000", "   1925.000"}));

      // Closing the calibration window stores the points and the coefficient
      // texts, and ticks "座標補正".
      QVERIFY(w.calibration.close());
      QVERIFY(!w.calibration.isVisible());
      QVERIFY(w.main.CheckBox1->isChecked());
      {
        const IniFile ini(settings);
        QCOMPARE(ini.ReadString(PointSection(image), pointCountKey(), {}), QStringLiteral("5"));
        for (int i = 1; i <= 5; ++i)
          QCOMPARE(ini.ReadString(PointSection(image), QString::number(i), {}), record(Marks()[i - 1]));
        for (int i = 0; i < 8; ++i)
          QCOMPARE(ini.ReadString(ConversionSection(image), coefficientKeys()[i], {}), coefficients[i]);
      }

      // "変　換" writes the scan in world coordinates.
      QTest::mouseClick(w.main.Button3, Qt::LeftButton);
      QCOMPARE(w.main.Memo1->toPlainText(), QStringLiteral("開始\n0\n50\n100\n150\n200\n250\n終了"));
      const QList<Line> lines = linesOf(ReadAll(dxf));
      // Rows 100 and 200: one wall each; rows 101 to 199: two wall pixels;
      // five crosses of seven runs each.
      QCOMPARE(lines.size(), 2 + 99 * 2 + 5 * 7);
      const Line expected[] = {
          {140.0, 1950.0, 219.5, 1950.0},  // top wall, row 100, columns 80 to 239
          {219.5, 1940.0, 219.5, 1940.0},  // right wall at row 120, one pixel
          {198.5, 1925.0, 201.5, 1925.0},  // centre cross, row 150, columns 197 to 203
      };
      for (const Line& line : expected) QVERIFY(lines.contains(line));

      QVERIFY(w.main.close());
    }

    // The main window's close stores the coefficients as numbers, the names
    // and the switch.
    const IniFile ini(settings);
    QCOMPARE(ini.ReadString(FileSection(), inputNameKey(), {}), image);
    QCOMPARE(ini.ReadString(FileSection(), outputNameKey(), {}), dxf);
    const QStringList numbers{"0.5", "0", "0", "100", "0", "-0.5", "0", "2000"};
    for (int i = 0; i < 8; ++i)
      QCOMPARE(ini.ReadString(ConversionSection(image), coefficientKeys()[i], {}), numbers[i]);
    QCOMPARE(ini.ReadString(ConversionSection(image), correctionSwitchKey(), {}), QStringLiteral("1"));
    QCOMPARE(ini.ReadString(PointSection(image), pointCountKey(), {}), QStringLiteral("5"));

    // As the file holds them: CP932 names, CR LF.
    const QByteArray bytes = ReadAll(settings);
    const QByteArray name = image.toUtf8();  // a temporary folder's path is ASCII
    const QByteArray parts[] = {
        "[" + name + "\x8D\xC0\x95\x57]\r\n\x90\x94=5\r\n1=40,40,120,1980\r\n",  // 座標, 数
        "[" + name +
            "\x95\xCF\x8A\xB7]\r\nA=0.5\r\nB=0\r\nC=0\r\nD=100\r\nE=0\r\nF=-0.5\r\n"
            "G=0\r\nH=2000\r\n\x8D\xC0\x95\x57\x95\xE2\x90\xB3=1\r\n",  // 変換, 座標補正
        "[\x83\x74\x83\x40\x83\x43\x83\x8B]\r\n\x93\xFC\x97\xCD\x96\xBC=" + name +
            "\r\n",  // ファイル, 入力名
    };
    for (const QByteArray& part : parts) QVERIFY2(bytes.contains(part), part.constData());
    QCOMPARE(messages_, QStringList());
  }
};

QTEST_MAIN(JourneyTest)
#include "journey_test.moc"
