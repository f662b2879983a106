// The calibration window's transforms and points: 変換式, the check column,
// the RMS, the stored keys, the points files and the table's keys, on a
// 400 x 300 image and a temporary settings file.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/run/app_state.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/InpuU.h"
#include "fit/point_file.h"
#include "imaging/kit/imagekit.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;

namespace {

const QString kImageName = QStringLiteral("sheet.png");

// X = 0.5 c + 0.25 r + 100, Y = 0.125 c − 0.5 r + 2000, and a fifth point
// typed 3 units off in X.
const QStringList kAffinePoints{"0,0,100,2000", "200,0,200,2025", "0,100,125,1950", "200,100,225,1975",
                                "100,50,165.5,1987.5"};

struct Message {
  MessageKind kind;
  QString text;
};

}  // namespace

class TransformControlsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString settingsPath_;
  std::unique_ptr<TIdispf> idispf_;
  std::unique_ptr<TInputF> inputF_;
  std::vector<Message> messages_;

  void Create(const QStringList& records) {
    settingsPath_ = dir_.filePath(QStringLiteral("Rastline2.Ini"));
    QFile::remove(settingsPath_);
    {
      IniFile ini(settingsPath_);
      ini.WriteString(PointSection(kImageName), pointCountKey(), QString::number(records.size()));
      for (int i = 0; i < records.size(); ++i)
        ini.WriteString(PointSection(kImageName), QString::number(i + 1), records[i]);
    }
    reopen();
  }
  // A new window on the settings file as it stands.
  void reopen() {
    messages_.clear();
    inputF_.reset();
    idispf_ = std::make_unique<TIdispf>(
        settingsPath_, [] { return kImageName; }, [] {});
    inputF_ = std::make_unique<TInputF>(*idispf_);
    idispf_->openOnImage();
    QVERIFY(QTest::qWaitForWindowExposed(idispf_.get()));
  }
  void choose(TransformKind kind) { idispf_->TransformBox->setCurrentIndex(static_cast<int>(kind)); }
  QString stored(const QString& section, const QString& key) const {
    return IniFile(settingsPath_).ReadString(section, key, QStringLiteral("<none>"));
  }
  QPoint cellCentre(int row, int column) const {
    return idispf_->SG1->visualItemRect(idispf_->SG1->item(row, column)).center();
  }
  Qt::CheckState check(int row) const { return idispf_->SG1->item(row, kColumnCount)->checkState(); }
  void select(int row) {
    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(row, 1));
    idispf_->SG1->setFocus();
  }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    IKLoadLibrary();
    QVERIFY(dir_.isValid());
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString file = dir_.filePath(kImageName);
    QVERIFY(image.save(file));
    ImageHandle = IKFileLoad(file);
    QVERIFY(ImageHandle != 0);
    ImageWidth = 400;
    ImageHeight = 300;
    setMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
      messages_.push_back({kind, text});
      return kind == MessageKind::Question ? QMessageBox::Yes : QMessageBox::Ok;
    });
  }
  void cleanupTestCase() {
    inputF_.reset();
    idispf_.reset();
    setMessageHandler({});
    IKUnloadLibrary();
  }

  // The affine fit over the four enabled points, the fifth switched off by its
  // check box: the four fit exactly, the fifth shows its 3 units; the choice,
  // the flag and the values are kept and come back in a new window.
  void affineFitOverEnabledPointsIsStored() {
    Create(kAffinePoints);
    QCOMPARE(idispf_->TransformBox->currentText(), QStringLiteral("双一次"));
    QCOMPARE(idispf_->SG1->horizontalHeaderItem(kColumnCount)->text(), QStringLiteral("有効"));
    QCOMPARE(check(5), Qt::Checked);
    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(5, kColumnCount));
    QCOMPARE(check(5), Qt::Unchecked);
    QCOMPARE(stored(PointSection(kImageName), disabledPointsKey()), QStringLiteral("5"));

    choose(TransformKind::Affine);
    idispf_->Button2->click();
    QVERIFY(messages_.empty());
    QCOMPARE(idispf_->eA->text(), QStringLiteral("0.500000"));
    QCOMPARE(idispf_->eC->text(), QStringLiteral("0.000000"));
    QCOMPARE(idispf_->eH->text(), QStringLiteral("2000.000000"));
    QVERIFY(!CorrectionProjective);
    QCOMPARE(idispf_->SG1->cell(4, 5), QStringLiteral("      0.000"));
    QCOMPARE(idispf_->SG1->cell(5, 5), QStringLiteral("      3.000"));
    QCOMPARE(idispf_->RmsLabel->text(), QStringLiteral("RMS 0"));

    // Switched on again, the fifth point joins the fit: RMS √(3² · 4/5 / 5).
    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(5, kColumnCount));
    idispf_->Button2->click();
    QCOMPARE(idispf_->RmsLabel->text(), QStringLiteral("RMS %1").arg(std::sqrt(9.0 * 4 / 25), 0, 'g', 6));
    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(5, kColumnCount));
    idispf_->Button2->click();

    QVERIFY(idispf_->close());
    QCOMPARE(stored(ConversionSection(kImageName), transformKey()), QStringLiteral("アフィン"));
    QCOMPARE(stored(ConversionSection(kImageName), "A"), QStringLiteral("0.500000"));
    reopen();
    QCOMPARE(idispf_->TransformBox->currentText(), QStringLiteral("アフィン"));
    QCOMPARE(check(5), Qt::Unchecked);
    QCOMPARE(check(4), Qt::Checked);
  }

  // The window and the command line fit the same numbers: what the window
  // exports, read back and fitted, gives the window's coefficients.
  void windowAndPointsFileFitAlike() {
    Create(kAffinePoints);
    choose(TransformKind::Similarity);
    idispf_->Button2->click();
    QVERIFY(messages_.empty());
    const QString csv = dir_.filePath("sheet.csv");
    idispf_->exportPoints(csv, PointFileFormat::Csv);
    const TransformFit fit = fitTransform(TransformKind::Similarity, readPointsFile(csv));
    QVERIFY(fit.transform.values == CorrectionCoefficients);

    // A .points export and import gives the same table.
    const QString points = dir_.filePath("sheet.points");
    idispf_->exportPoints(points, PointFileFormat::GisPoints);
    idispf_->Button3->click();
    QCOMPARE(idispf_->Table().PointCount(), 0);
    idispf_->importPoints(points);
    QCOMPARE(idispf_->Table().PointCount(), 5);
    QCOMPARE(idispf_->Table().cell(5, Column::WX), QStringLiteral("165.5"));
    QCOMPARE(stored(PointSection(kImageName), "5"), QStringLiteral("100,50,165.5,1987.5"));
    idispf_->importPoints(dir_.filePath("missing.csv"));
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY(messages_[0].text.contains("missing.csv"));
  }

  // The projective fit is kept with every digit; points that do not fix a
  // transform name the cause and change nothing.
  void projectiveIsStoredAndFailuresNameTheirCause() {
    Create({"10,20,0,297", "390,5,420,297", "360,290,420,0", "30,280,0,0"});
    choose(TransformKind::Projective);
    idispf_->Button2->click();
    QVERIFY(messages_.empty());
    QVERIFY(CorrectionProjective);
    const ProjectiveParameters p = *CorrectionProjective;
    QVERIFY(idispf_->close());
    QVERIFY(readProjective(IniFile(settingsPath_), kImageName) == p);

    Create({"0,0,0,0", "100,0,1,0", "200,0,2,0", "0,100,0,1"});
    choose(TransformKind::Projective);
    CorrectionProjective.reset();
    idispf_->Button2->click();
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0].text, QStringLiteral("4点のうち3点が一直線上にあります。射影が決まりません"));
    QCOMPARE(idispf_->eA->text(), QStringLiteral("1.0"));
    QVERIFY(!CorrectionProjective);
    QCOMPARE(idispf_->SG1->cell(1, 5), QString());

    // X = x / w, Y = y / w with w = 1 − x/200: the pole crosses the 400-pixel
    // image, whose lines across it would come out as the wrong pieces.
    Create({"40,40,50,50", "160,40,800,200", "40,160,50,200", "160,160,800,800"});
    choose(TransformKind::Projective);
    idispf_->Button2->click();
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0].text,
             QStringLiteral("求めた射影変換の極（分母が 0 になる直線）が画像の中を通ります"));
    QVERIFY(!CorrectionProjective);
  }

  // Delete asks and removes the selected point, Enter opens it, Ctrl+Z undoes
  // each change of a point in turn, the settings file following.
  void tableKeysDeleteOpenAndUndo() {
    Create(kAffinePoints);
    select(2);
    QTest::keyClick(idispf_->SG1, Qt::Key_Return);
    QVERIFY(inputF_->isVisible());
    QCOMPARE(inputF_->windowTitle(), QStringLiteral("2"));
    inputF_->hide();

    select(2);
    QTest::keyClick(idispf_->SG1, Qt::Key_Delete);
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0].kind, MessageKind::Question);
    QCOMPARE(messages_[0].text, QStringLiteral("本当に削除しますか？"));
    QCOMPARE(idispf_->Table().PointCount(), 4);
    QCOMPARE(stored(PointSection(kImageName), pointCountKey()), QStringLiteral("4"));

    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(1, kColumnCount));
    QCOMPARE(check(1), Qt::Unchecked);
    QTest::keyClick(idispf_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(check(1), Qt::Checked);
    QTest::keyClick(idispf_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(idispf_->Table().PointCount(), 5);
    QCOMPARE(idispf_->Table().cell(2, Column::IX), QStringLiteral("200"));
    QCOMPARE(stored(PointSection(kImageName), pointCountKey()), QStringLiteral("5"));
    QCOMPARE(stored(PointSection(kImageName), "2"), QStringLiteral("200,0,200,2025"));
    QTest::keyClick(idispf_.get(), Qt::Key_Z, Qt::ControlModifier);  // nothing left to undo
    QCOMPARE(idispf_->Table().PointCount(), 5);
  }
};

QTEST_MAIN(TransformControlsTest)
#include "transform_controls_test.moc"
