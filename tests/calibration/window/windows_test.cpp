// The calibration window and the entry dialog driven through Qt events, on a
// 2000 x 1000 image (white, with a black block) and a temporary settings file.
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "app/run/app_state.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/InpuU.h"
#include "calibration/window/PaintBoxWidget.h"
#include "imaging/kit/imagekit.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

using namespace rl;

namespace {

// The same name serves as the image's file name in the temporary folder, as the name handed to the
// window by its callback, and as the key from which the settings sections are formed. All three
// must agree, or the window would look up its points in another section.
const QString kImageName = QStringLiteral("plan.png");
// The black block of the test image, in image pixels (right/bottom exclusive).
const QRect kBlock(700, 300, 600, 400);

// One message box as the handler in initTestCase caught it. The handler leaves its second argument
// out, so tests can check only kind and text.
struct Message {
  MessageKind kind;
  QString text;
};

// Point records are keyed from 1, not 0, beside the count under pointCountKey().
QString pointKey(int i) { return QString::number(i); }

// Limits instead of an exact colour. The test image is white and black: white fails on its red and
// green parts, black on its blue part, so the picture itself never counts as a marker.
bool isBlue(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200; }
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// Bounding box of the pixels of img that satisfy pred; null when none does.
template <typename Pred>
QRect pixelsWhere(const QImage& img, Pred pred) {
  // A default QRect is null, and uniting it with another rectangle gives that other one, so the
  // first hit sets the box. Each hit is one pixel wide and high, so a mark covering columns 280 to
  // 287 comes out 8 wide.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (pred(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString settingsPath_;
  // Declared before inputF_ because the dialog is built on a reference to this window: members are
  // destroyed in reverse order, so the dialog goes first.
  std::unique_ptr<TIdispf> idispf_;
  std::unique_ptr<TInputF> inputF_;
  // Set by the second callback given to TIdispf. A close that succeeds must call it, and one that
  // fails must not.
  bool ticked_ = false;
  std::vector<Message> messages_;
  // The handler's reply to every Question. Creating new windows does not reset it, so a test that
  // deletes a point sets it itself instead of relying on the test before.
  QMessageBox::StandardButton answer_ = QMessageBox::Yes;

  // Windows created on a settings file that holds these point records.
  void Create(const QStringList& records, const QString& path = {}, bool open = true) {
    settingsPath_ = path.isEmpty() ? dir_.filePath(QStringLiteral("Rastline2.Ini")) : path;
    // With no records nothing is written afterwards, so the windows then start without any
    // settings file.
    QFile::remove(settingsPath_);
    if (!records.isEmpty()) {
      IniFile ini(settingsPath_);
      ini.WriteString(PointSection(kImageName), pointCountKey(), QString::number(records.size()));
      for (int i = 0; i < records.size(); ++i)
        ini.WriteString(PointSection(kImageName), pointKey(i + 1), records[i]);
    }
    createWindows(open);
  }

  // The windows on the settings file as it stands at settingsPath_.
  void createWindows(bool open = true) {
    ticked_ = false;
    // Cleared before the windows are built, so the counts in the tests include messages raised
    // while the windows open.
    messages_.clear();
    // The old dialog refers to the old window and must be gone before that window is replaced.
    inputF_.reset();
    idispf_ = std::make_unique<TIdispf>(
        settingsPath_, [] { return kImageName; }, [this] { ticked_ = true; });
    inputF_ = std::make_unique<TInputF>(*idispf_);
    // Stopping here leaves both windows built but not opened, which is how layoutOfBothWindows
    // sees the labels before openOnImage fills them.
    if (!open) return;
    idispf_->openOnImage();
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(QTest::qWaitForWindowExposed(idispf_.get()));
  }

  QString Stored(const QString& key) const {
    return IniFile(settingsPath_).ReadString(PointSection(kImageName), key, QStringLiteral("<none>"));
  }
  QStringList Row(int r) const {
    QStringList cells;
    for (int c = 0; c < 8; ++c) cells << idispf_->SG1->cell(r, c);
    return cells;
  }
  ViewRectangle Rect() const { return idispf_->View().ViewRect(); }
  QImage View() const { return idispf_->PaintBox1->grab().toImage(); }
  void Wheel(QWidget* target, int delta) {
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }
  QPoint cellCentre(int row, int column) const {
    return idispf_->SG1->visualItemRect(idispf_->SG1->item(row, column)).center();
  }
  QStringList CoefficientTexts() const {
    QStringList texts;
    for (QLineEdit* e : {idispf_->eA, idispf_->eB, idispf_->eC, idispf_->eD, idispf_->eE, idispf_->eF,
                         idispf_->eG, idispf_->eH})
      texts << e->text();
    return texts;
  }
  // The program's current image is `image` (saved as `name`) until the
  // returned guard puts the 2000 x 1000 image back; no handle if unsaved.
  [[nodiscard]] auto currentImage(const QImage& image, const QString& name) {
    const QString file = dir_.filePath(name);
    const IKHandle kept = ImageHandle;
    ImageHandle = image.save(file) ? IKFileLoad(file) : 0;
    ImageWidth = image.width();
    ImageHeight = image.height();
    return qScopeGuard([kept] {
      if (ImageHandle != 0) IKFreeMemory(ImageHandle);
      ImageHandle = kept;
      ImageWidth = 2000;
      ImageHeight = 1000;
    });
  }
  void rightClick(QPoint pos) {
    QTest::mousePress(idispf_->PaintBox1, Qt::RightButton, {}, pos);
    QTest::mouseRelease(idispf_->PaintBox1, Qt::RightButton, {}, pos);
    idispf_->PopupMenu1->hide();
  }

 private slots:
  void initTestCase() {
    installFontSubstitution();
    IKLoadLibrary();
    QVERIFY(dir_.isValid());
    QImage image(2000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QRect::bottom() is top + height - 1, here 300 + 400 - 1 = 699, and right() is 1299. The
    // loops therefore include their end values and still paint exactly 600 x 400 pixels.
    for (int y = kBlock.top(); y <= kBlock.bottom(); ++y)
      for (int x = kBlock.left(); x <= kBlock.right(); ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    const QString file = dir_.filePath(kImageName);
    QVERIFY(image.save(file));
    // The windows take the image from these globals, so handle and size must be set before the
    // first test creates a window.
    ImageHandle = IKFileLoad(file);
    QVERIFY(ImageHandle != 0);
    const ImageSize size = MeasureImage(ImageHandle);
    ImageWidth = size.width;
    ImageHeight = size.height;
    QCOMPARE(ImageWidth, 2000);
    QCOMPARE(ImageHeight, 1000);
    // The lambda holds this, which is why cleanupTestCase takes the handler away again before the
    // test object is destroyed.
    setMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
      messages_.push_back({kind, text});
      return kind == MessageKind::Question ? answer_ : QMessageBox::Ok;
    });
  }

  void cleanupTestCase() {
    // Dialog first, then the window it refers to, and only then the imaging library, so that no
    // window outlives the library it draws with.
    inputF_.reset();
    idispf_.reset();
    setMessageHandler({});
    IKUnloadLibrary();
  }

  void layoutOfBothWindows() {
    Create({}, {}, false);
    TIdispf& w = *idispf_;
    const auto labels = [&w] {
      return QStringList{w.Label1->text(), w.Label2->text(), w.Label3->text(), w.Label4->text()};
    };
    QCOMPARE(labels(), (QStringList{"Label1", "Label2", "Label3", "Label4"}));
    w.openOnImage();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opening replaces the design texts with numbers; 569 is the side of PaintBox1, which the view
    // rectangle spans at the start.
    QCOMPARE(labels(), (QStringList{"0", "569", "0", "569"}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Idispf"));
    QCOMPARE(w.size(), QSize(1018, 649));
    // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed
    // positions below stay valid.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const std::vector<std::pair<QWidget*, QRect>> places{
        {w.Panel1, {8, 8, 585, 585}},      {w.PaintBox1, {8, 8, 569, 569}}, {w.SG1, {600, 8, 409, 425}},
        {w.Panel2, {600, 440, 153, 153}},  {w.PaintBox2, {1, 1, 151, 151}}, {w.Button1, {768, 464, 75, 25}},
        {w.Button2, {848, 464, 75, 25}},   {w.Button3, {936, 464, 75, 25}}, {w.eA, {768, 496, 49, 20}},
        {w.eD, {960, 496, 49, 20}},        {w.eE, {768, 528, 49, 20}},      {w.eH, {960, 528, 49, 20}},
        {w.StatusBar1, {0, 630, 1018, 19}}};
    // geometry() is relative to a widget's parent: PaintBox2 at (1, 1) with a side of 151 leaves
    // one pixel all round in the 153-pixel Panel2.
    for (const auto& [widget, rect] : places) QCOMPARE(widget->geometry(), rect);
    QCOMPARE(w.Label3->pos(), QPoint(832, 560));
    QCOMPARE(w.Button2->text(), QStringLiteral("計　算"));
    QCOMPARE(w.Button3->text(), QStringLiteral("すべてクリア"));
    QCOMPARE(w.eA->text(), QStringLiteral("1.0"));
    QCOMPARE(w.eB->text(), QStringLiteral("0.0"));
    QCOMPARE(w.eF->text(), QStringLiteral("1.0"));
    QCOMPARE(w.PaintBox1->toolTip(), w.StatusBar1->currentMessage());
    QCOMPARE(w.StatusBar1->currentMessage(),
             QStringLiteral("移動は、左ボタンを押しながらドラッグ、拡大縮小は、ホイール"));
    QCOMPARE(w.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(w.font().pixelSize(), 12);
    // This click replaces the status text, so it has to come after the comparison of the tooltip
    // with the opening message.
    w.Button1->click();
    QCOMPARE(w.StatusBar1->currentMessage(), QStringLiteral("基点をクリックしてください"));

    QStringList header;
    QList<int> widths;
    for (int c = 0; c < 8; ++c) {
      header << w.SG1->horizontalHeaderItem(c)->text();
      widths << w.SG1->columnWidth(c);
    }
    QCOMPARE(header, (QStringList{"No.", "IX", "IY", "WX", "WY", "誤差", "XX", "YY"}));
    // Row 0 of the cells repeats the headings, so point n stands in row n and no index has to be
    // shifted.
    QCOMPARE(Row(0), header);
    QCOMPARE(widths, (QList<int>{32, 32, 32, 60, 60, 32, 60, 60}));
    QCOMPARE(w.SG1->rowCount(), 5);
    QCOMPARE(w.SG1->rowHeight(1), 16);
    QCOMPARE(w.SG1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.SG1->selectionBehavior(), QAbstractItemView::SelectRows);

    QStringList items;
    for (QAction* a : w.PopupMenu1->actions()) items << a->text();
    QCOMPARE(items, (QStringList{"全体図面", "再描画", "新点追加", "閉じる", "インク表示", "トレース表示"}));

    TInputF& d = *inputF_;
    QVERIFY(!d.isVisible());
    QCOMPARE(d.windowTitle(), QStringLiteral("入力"));
    QCOMPARE(d.size(), QSize(249, 71));
    QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // No pick has filled the dialog yet, so it still shows its design texts. The title 入力 matters
    // beyond looks: a point's number stands there later, and registering is refused while it does
    // not.
    QCOMPARE(d.eInX->text(), QStringLiteral("eInX"));
    QVERIFY(!d.eInX->isEnabled() && !d.eInY->isEnabled() && d.eOutX->isEnabled());
    QCOMPARE(d.eOutY->geometry(), QRect(72, 40, 121, 20));
    QCOMPARE(d.Button2->geometry(), QRect(200, 40, 41, 25));
    QCOMPARE(d.Button1->text(), QStringLiteral("登録"));
  }

  void markersArePaintedWhereThePointsLie() {
    // Image (998, 498) maps to view (284, 284): a marker box (280, 280)-(288, 288).
    Create({"998,498,1,1"});
    const QImage view = View();
    // 2000 image pixels over 569 view pixels is about 3.515 to one. The image is then about 284.5
    // rows high and is centred with about 142 rows above it: 998 / 3.515 ≈ 284 and 498 / 3.515 +
    // 142 ≈ 284. The box's right and bottom edges are not painted, hence 287.
    QCOMPARE(pixelsWhere(view, isBlue), QRect(QPoint(280, 280), QPoint(287, 287)));
    // The image itself: the block's left edge at image x 700 lies at view 199.
    QCOMPARE(view.pixel(205, 300), qRgb(0, 0, 0));
    QCOMPARE(view.pixel(190, 300), qRgb(255, 255, 255));
    // The overview: the whole image fitted into 151 x 151, block in the middle.
    const QImage overview = idispf_->PaintBox2->grab().toImage();
    // Here the scale is 2000 / 151 ≈ 13.2, so the block covers about columns 53 to 98 and rows 60
    // to 91. Column 40 lies on the white to its left.
    QCOMPARE(overview.pixel(75, 75), qRgb(0, 0, 0));
    QCOMPARE(overview.pixel(40, 75), qRgb(255, 255, 255));
    QVERIFY(messages_.empty());
  }

  void badCellIsReportedOnceNotAtEveryPaint() {
    // The bad cell stands between two good points, which shows both that drawing gets as far as
    // row 1 and that it stops before row 3.
    Create({"10,10,1,1", "abc,5,1,1", "998,498,1,1"});
    View();
    View();
    // Running the event loop lets a report or repaint that is still queued arrive before the
    // messages are counted.
    QTest::qWait(20);
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0].kind, MessageKind::Error);
    QVERIFY(messages_[0].text.contains("abc"));
    // Markers after the bad row are not drawn: nothing near view (284, 284).
    QVERIFY(pixelsWhere(View(), isBlue).bottom() < 200);
    idispf_->N2Click();  // a new action may report it again
    View();
    QTest::qWait(20);
    QCOMPARE(messages_.size(), std::size_t{2});

    // A right click that reaches the bad row reports it and leaves the dialog
    // alone; the view is not left busy.
    rightClick(QPoint(284, 284));
    QCOMPARE(messages_.size(), std::size_t{3});
    // The unchanged design title shows that the pick was given up before it filled in the dialog.
    QCOMPARE(inputF_->windowTitle(), QStringLiteral("入力"));
    // The wheel does not zoom while the view is busy with a pressed button, so a zoom that works
    // proves the failed click has ended properly.
    Wheel(idispf_->PaintBox1, 120);
    QCOMPARE(Rect(), (ViewRectangle{-29, -29, 597, 597}));
  }

  void rightClickPicksNewPointAndRegistersIt() {
    Create({});
    // Design title "入力": registering before any pick changes nothing.
    idispf_->N3Click();
    inputF_->Button1->click();
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(idispf_->Table().PointCount(), 0);
    inputF_->hide();

    // Press and release are sent apart because they do different work: the press fills the hidden
    // dialog, and the release only shows the menu.
    QTest::mousePress(idispf_->PaintBox1, Qt::RightButton, {}, QPoint(284, 284));
    QVERIFY(!inputF_->isVisible());
    const EntryFields picked = inputF_->fields();
    QCOMPARE(picked.title, QStringLiteral("1"));
    // The way back from view to image: 284 x 3.515 ≈ 998, and (284 - 142.25) x 3.515 ≈ 498. The
    // title 1 is the point count, still 0, plus one.
    QCOMPARE(picked.inX, QStringLiteral("998"));
    QCOMPARE(picked.inY, QStringLiteral("498"));
    QCOMPARE(picked.outX, QString());
    QTest::mouseRelease(idispf_->PaintBox1, Qt::RightButton, {}, QPoint(284, 284));
    QVERIFY(idispf_->PopupMenu1->isVisible());
    idispf_->N3->trigger();
    // Triggering the action from code does not close the menu as a click on it would, so it is
    // hidden by hand.
    idispf_->PopupMenu1->hide();
    QVERIFY(inputF_->isVisible());

    inputF_->eOutX->setText("10.5");
    inputF_->eOutY->setText("-20");
    inputF_->Button1->click();
    QVERIFY(!inputF_->isVisible());
    // Only the first five columns are compared; the residual columns get their values from a
    // calculation.
    QCOMPARE(Row(1).mid(0, 5), (QStringList{"1", "998", "498", "10.5", "-20"}));
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("1"));
    QCOMPARE(Stored("1"), QStringLiteral("998,498,10.5,-20"));
    // The new marker shows at the next repaint.
    QVERIFY(!pixelsWhere(View(), isBlue).isNull());
  }

  void rightClickOnExistingPointOpensItForEditing() {
    // The world texts a and b of point 1 are not numbers. Picking reads only image positions, so
    // the search passes over them and still reaches point 2.
    Create({"10,10,a,b", "998,498,3,4", "1500,800,5,6", "1800,900,7,8"});
    // Two pixels right of and one above the centre at (284, 284) is still inside the marker. A
    // point that exists opens at once, without going through the menu.
    rightClick(QPoint(286, 283));
    QVERIFY(inputF_->isVisible());
    const EntryFields shown = inputF_->fields();
    QCOMPARE(shown.title, QStringLiteral("2"));
    QCOMPARE(shown.outX, QStringLiteral("3"));
    QCOMPARE(shown.inY, QStringLiteral("498"));
    inputF_->eOutX->setText("33");
    inputF_->Button1->click();
    QCOMPARE(Row(2).mid(0, 5), (QStringList{"2", "998", "498", "33", "4"}));
    QCOMPARE(Stored("2"), QStringLiteral("998,498,33,4"));
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("4"));
    QCOMPARE(Stored("4"), QStringLiteral("1800,900,7,8"));

    // Ten view pixels off (35 image pixels) is a new point.
    rightClick(QPoint(296, 284));
    QCOMPARE(inputF_->windowTitle(), QStringLiteral("5"));
  }

  // Esc dismisses the entry dialog as its close icon does; nothing is registered.
  void escapeDismissesTheEntryDialog() {
    Create({"10,10,1,1"});
    inputF_->setFields({"2", "20", "20", "2", "2"});
    inputF_->showInFront();
    QVERIFY(QTest::qWaitForWindowExposed(inputF_.get()));
    QTest::keyClick(inputF_->eOutX, Qt::Key_Escape);
    QVERIFY(!inputF_->isVisible());
    QCOMPARE(idispf_->Table().PointCount(), 1);
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("1"));
  }

  void deleteAsksFirst() {
    Create({"10,10,1,1", "20,20,2,2", "30,30,3,3", "40,40,4,4"});
    // The title says which row Button2 deletes, so setting the fields here stands in for picking
    // point 2.
    inputF_->setFields({"2", "20", "20", "2", "2"});
    inputF_->showInFront();

    answer_ = QMessageBox::No;
    inputF_->Button2->click();
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0].kind, MessageKind::Question);
    QCOMPARE(messages_[0].text, QStringLiteral("本当に削除しますか？"));
    QCOMPARE(idispf_->Table().PointCount(), 4);
    QCOMPARE(Row(2)[1], QStringLiteral("20"));
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("4"));

    answer_ = QMessageBox::Yes;
    inputF_->Button2->click();
    QCOMPARE(idispf_->Table().PointCount(), 3);
    QCOMPARE(Row(2).mid(0, 5), (QStringList{"2", "30", "30", "3", "3"}));
    QCOMPARE(Row(4).mid(0, 5), (QStringList{"", "", "", "", ""}));
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("3"));
    // The records are renumbered without a gap: the point that was fourth is now stored under key
    // 3.
    QCOMPARE(Stored("3"), QStringLiteral("40,40,4,4"));
  }

  // After a delete the dialog's row number names the point that moved up
  // into that row: the dialog goes, and shown again it registers a new point
  // instead of writing over that one; also when saving the delete failed.
  void deletedPointsDialogCannotOverwriteAnother_data() {
    QTest::addColumn<bool>("saves");
    QTest::newRow("saved") << true;
    QTest::newRow("settings not writable") << false;
  }
  void deletedPointsDialogCannotOverwriteAnother() {
    QFETCH(bool, saves);
    Create({"10,10,1,1", "20,20,2,2", "30,30,3,3", "40,40,4,4"});
    // Later tests clear the path with QFile::remove, which cannot remove a folder. The guard also
    // runs when a check returns early, and in the case that saves, rmdir merely fails on the
    // ordinary file.
    const auto removeFolder = qScopeGuard([this] { QDir().rmdir(settingsPath_); });
    if (!saves) {
      QVERIFY(QFile::remove(settingsPath_));
      QVERIFY(QDir().mkdir(settingsPath_));  // a folder where the file should be
    }
    QTest::mouseDClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    QCOMPARE(inputF_->windowTitle(), QStringLiteral("2"));
    answer_ = QMessageBox::Yes;
    inputF_->Button2->click();
    // The question comes in both cases; the second message is the failed write. The point leaves
    // the table either way.
    QCOMPARE(messages_.size(), saves ? std::size_t{1} : std::size_t{2});
    QCOMPARE(idispf_->Table().PointCount(), 3);
    QVERIFY(!inputF_->isVisible());
    // Three points are left, so 4 is the number of the next new point and names no existing row.
    QCOMPARE(inputF_->windowTitle(), QStringLiteral("4"));

    idispf_->N3Click();
    QVERIFY(inputF_->isVisible());
    inputF_->Button1->click();
    QCOMPARE(idispf_->Table().PointCount(), 4);
    QCOMPARE(Row(2).mid(0, 5), (QStringList{"2", "30", "30", "3", "3"}));
    // The dialog still held the deleted point's values, so registering adds them at the end as row
    // 4, and row 2 keeps the point that moved up.
    QCOMPARE(Row(4).mid(0, 5), (QStringList{"4", "20", "20", "2", "2"}));
  }

  // A press on any cell of a point row selects that row, also on the cell the
  // grid starts on (row 1, IX), which is current already.
  void pressOnAnyCellSelectsItsRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("starting cell") << 1 << 1;
    QTest::newRow("world Y") << 1 << 4;
    QTest::newRow("residual of row 2") << 2 << 5;
  }
  void pressOnAnyCellSelectsItsRow() {
    QFETCH(int, row);
    QFETCH(int, column);
    Create({"998,498,1,2", "1500,800,5,6"});
    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    QCOMPARE(idispf_->Table().SelectedRow(), row);
    // The number column selects nothing.
    QTest::mouseClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(3 - row, 0));
    QCOMPARE(idispf_->Table().SelectedRow(), row);
  }

  void firstDoubleClickOnTheStartingCellOpensThePoint() {
    Create({"998,498,1,2"});
    QTest::mouseDClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    // A double click with no row selected gives a message, so an empty list shows that the press
    // had selected row 1 before the double click was handled.
    QVERIFY(messages_.empty());
    QVERIFY(inputF_->isVisible());
    QCOMPARE(inputF_->fields().title, QStringLiteral("1"));
    QCOMPARE(inputF_->eOutY->text(), QStringLiteral("2"));
  }

  // A world coordinate typed with blanks around it is stored without them,
  // as a plain record that a Windows peer splits.
  void blanksTypedAroundAWorldCoordinateAreNotStored() {
    Create({});
    rightClick(QPoint(284, 284));
    idispf_->N3Click();
    inputF_->eOutX->setText(" 35.5");
    inputF_->eOutY->setText("40 ");
    inputF_->Button1->click();
    // Read as raw bytes, because line ends and a <utf8> mark in the file would not show in a value
    // returned by ReadString.
    QFile file(settingsPath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("\r\n1=998,498, 35.5,40\r\n"), bytes.constData());
    QVERIFY(!bytes.contains("<utf8>"));
  }

  // Start-up with a hand-edited count of two billion: the key 2000000000 is a
  // point, loaded without asking for every key below it.
  void hugeCountLoadsThePointsPresent() {
    // Create would write the true number of records as the count, so this test writes its own file
    // and then calls createWindows directly.
    settingsPath_ = dir_.filePath(QStringLiteral("Rastline2.Ini"));
    QFile::remove(settingsPath_);
    {
      IniFile ini(settingsPath_);
      ini.WriteString(PointSection(kImageName), pointCountKey(), QStringLiteral("2000000000"));
      ini.WriteString(PointSection(kImageName), QStringLiteral("2000000000"), QStringLiteral("20,30,1,2"));
      ini.WriteString(PointSection(kImageName), QStringLiteral("1"), QStringLiteral("10,10,5,5"));
    }
    createWindows();
    QCOMPARE(idispf_->Table().PointCount(), 2);
    QCOMPARE(Row(1).mid(0, 5), (QStringList{"1", "10", "10", "5", "5"}));
    // The rows follow the order of the keys, not the order of writing, and are numbered on without
    // the gap: key 2000000000 becomes row 2.
    QCOMPARE(Row(2).mid(0, 5), (QStringList{"2", "20", "30", "1", "2"}));
  }

  // The narrow coefficient fields: each tooltip holds the whole value, and a
  // field without focus shows its value from the start.
  void coefficientFieldsShowTheirWholeValues() {
    // X = 0.5 x + 100, Y = -0.5 y + 2000.
    Create({"40,40,120,1980", "320,40,260,1980", "40,250,120,1875", "320,250,260,1875"});
    TIdispf& w = *idispf_;
    QCOMPARE(w.eA->toolTip(), QStringLiteral("1.0"));
    w.Button2->click();
    QVERIFY(messages_.empty());
    // D and H hold the constant terms and C and G the factors of x·y, which are zero for this
    // data. Point 1 gives 0.5 x 40 + 100 = 120 and -0.5 x 40 + 2000 = 1980.
    QCOMPARE(CoefficientTexts(), (QStringList{"0.500000", "0.000000", "0.000000", "100.000000", "0.000000",
                                              "-0.500000", "0.000000", "2000.000000"}));
    for (QLineEdit* e : {w.eA, w.eB, w.eC, w.eD, w.eE, w.eF, w.eG, w.eH}) {
      QCOMPARE(e->size(), QSize(49, 20));
      QCOMPARE(e->toolTip(), e->text());
      QCOMPARE(e->cursorPosition(), 0);
    }

    w.activateWindow();
    // Keyboard focus needs an active window; without this wait the focus checks below could fail
    // by chance.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.eH->setFocus();
    QTest::keyClick(w.eH, Qt::Key_End);
    QTest::keyClicks(w.eH, "5");
    // The digit goes to the end of 2000.000000, and the tooltip follows while typing, before the
    // field is left.
    QCOMPARE(w.eH->toolTip(), QStringLiteral("2000.0000005"));
    QTest::keyClick(w.eH, Qt::Key_Tab);
    QVERIFY(!w.eH->hasFocus());
    // Leaving the field moves the cursor back to the start, so the narrow field shows the leading
    // digits again and not the end of the number.
    QCOMPARE(w.eH->cursorPosition(), 0);
  }

  // A cell or field too narrow for its text shows it whole as a tooltip;
  // one whose text fits shows none.
  void cutCellsAndFieldsShowTheirWholeText() {
    Create({"0,0,0,0", "1000,0,2000,0", "0,1000,0,1000", "1000,1000,2000,1000", "500,500,1003,504"});
    idispf_->Button2->click();
    const auto tipAt = [this](int row, int column) {
      QToolTip::hideText();
      if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("<stays>");
      const QPoint at = cellCentre(row, column);
      QHelpEvent help(QEvent::ToolTip, at, idispf_->SG1->viewport()->mapToGlobal(at));
      QApplication::sendEvent(idispf_->SG1->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(Row(5)[5], QStringLiteral("      5.000"));
    QCOMPARE(tipAt(5, 5), Row(5)[5]);
    QCOMPARE(tipAt(2, 6), QStringLiteral("   2000.000"));
    QCOMPARE(tipAt(5, 0), QString());
    QCOMPARE(tipAt(5, 3), QString());
    // Widened by the user, the cell shows its text and no tooltip.
    idispf_->SG1->setColumnWidth(5, 120);
    QCOMPARE(tipAt(5, 5), QString());

    inputF_->eOutX->setText(QStringLiteral("-123456789.123456789012345"));
    QCOMPARE(inputF_->eOutX->toolTip(), inputF_->eOutX->text());
    inputF_->eOutX->setText(QStringLiteral("120"));
    QCOMPARE(inputF_->eOutX->toolTip(), QString());
  }

  void clearAllThenCloseStoresNoPoints() {
    Create({"10,10,1,1", "20,20,2,2"});
    inputF_->showInFront();
    idispf_->Button3->click();
    QCOMPARE(idispf_->Table().PointCount(), 0);
    QCOMPARE(Row(1), QStringList(8, QString()));
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("2"));  // not written yet

    // The leading blank must not come back from the settings file below, while F, which nobody
    // touched, is stored as it stands in its field.
    idispf_->eA->setText(" 2.500000");
    // The close is what writes the empty table. It also takes the entry dialog along and runs the
    // callback.
    QVERIFY(idispf_->close());
    QVERIFY(!idispf_->isVisible());
    QVERIFY(!inputF_->isVisible());
    QVERIFY(ticked_);
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("0"));
    const IniFile ini(settingsPath_);
    QCOMPARE(ini.ReadString(ConversionSection(kImageName), "A", {}), QStringLiteral("2.500000"));
    QCOMPARE(ini.ReadString(ConversionSection(kImageName), "F", {}), QStringLiteral("1.0"));
  }

  // What the screen shows of the view, as last painted: nothing repaints it here.
  QImage Screen(QWidget* box = nullptr) const {
    if (box == nullptr) box = idispf_->PaintBox1;
    QCoreApplication::processEvents();
    const QPoint at = box->mapTo(idispf_.get(), QPoint(0, 0));
    return idispf_->screen()
        ->grabWindow(idispf_->winId(), at.x(), at.y(), box->width(), box->height())
        .toImage();
  }

  // Zoomed in (about 14 view pixels an image pixel), the view pixels that show
  // an image pixel are exactly those whose right click picks it.
  void rightClickPicksThePixelDrawnUnderIt() {
    Create({});
    QImage dot(40, 40, QImage::Format_RGB32);
    dot.fill(Qt::white);
    dot.setPixel(20, 10, qRgb(0, 0, 0));
    const auto restore = currentImage(dot, QStringLiteral("dot.png"));
    QVERIFY(ImageHandle != 0);
    idispf_->openOnImage();
    const QRect drawn = pixelsWhere(View(), [](QRgb c) { return c == qRgb(0, 0, 0); });
    QVERIFY(drawn.width() >= 14 && drawn.width() <= 15);
    const auto pick = [this](QPoint v) {
      rightClick(v);
      return QStringList{inputF_->eInX->text(), inputF_->eInY->text()};
    };
    for (const QPoint corner : {drawn.topLeft(), drawn.topRight(), drawn.bottomLeft(), drawn.bottomRight()})
      QCOMPARE(pick(corner), (QStringList{"20", "10"}));
    QCOMPARE(pick(drawn.topLeft() - QPoint(1, 0)), (QStringList{"19", "10"}));
    QCOMPARE(pick(drawn.bottomRight() + QPoint(1, 1)), (QStringList{"21", "11"}));
  }

  // The overview shows the whole image, also after a press anywhere in the
  // view and a repaint, and the new image as soon as the window opens on it.
  void overviewShowsTheWholeCurrentImage() {
    Create({});
    for (const QPoint press : {QPoint(500, 300), QPoint(100, 500)}) {
      QTest::mousePress(idispf_->PaintBox1, Qt::LeftButton, {}, press);
      QTest::mouseRelease(idispf_->PaintBox1, Qt::LeftButton, {}, press);
      idispf_->PaintBox2->repaint();
      const QImage overview = Screen(idispf_->PaintBox2);
      QCOMPARE(overview.pixel(75, 75), qRgb(0, 0, 0));
      QCOMPARE(overview.pixel(40, 75), qRgb(255, 255, 255));
    }
    QImage dark(300, 300, QImage::Format_RGB32);
    dark.fill(qRgb(0, 0, 0));
    const auto restore = currentImage(dark, QStringLiteral("dark.png"));
    QVERIFY(ImageHandle != 0);
    idispf_->openOnImage();
    QCOMPARE(Screen(idispf_->PaintBox2).pixel(40, 75), qRgb(0, 0, 0));
  }

  // 登録, 削除 and すべてクリア show at once on the screen: a marker drawn, gone.
  void markersFollowEachChangeOfThePointsOnTheScreen() {
    Create({"10,10,1,1"});
    answer_ = QMessageBox::Yes;
    QVERIFY(!pixelsWhere(Screen(), isBlue).isNull());  // point 1, by the window's first paint
    // Image (998, 498) lies at view (284, 284): its marker box (280, 280)-(288, 288).
    const auto markerAt284 = [this] { return pixelsWhere(Screen().copy(270, 270, 30, 30), isBlue); };
    inputF_->setFields({"2", "998", "498", "5", "5"});
    inputF_->Button1->click();
    QCOMPARE(markerAt284(), QRect(10, 10, 8, 8));
    inputF_->setFields({"2", "998", "498", "5", "5"});
    inputF_->Button2->click();
    QVERIFY(markerAt284().isNull());
    idispf_->Button3->click();
    QVERIFY(pixelsWhere(Screen(), isBlue).isNull());
  }

  // すべてクリア is a step of the undo history: Ctrl+Z brings the points back,
  // residuals and all, and stores them again.
  void clearAllIsUndone() {
    Create({"0,0,0,0", "1000,0,2000,0", "0,1000,0,1000", "1000,1000,2000,1000"});
    idispf_->Button2->click();
    const QStringList computed = Row(4);
    idispf_->Button3->click();
    QCOMPARE(idispf_->Table().PointCount(), 0);
    QTest::keyClick(idispf_->SG1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(idispf_->Table().PointCount(), 4);
    QCOMPARE(Row(4), computed);
    QCOMPARE(Stored(pointCountKey()), QStringLiteral("4"));
    QVERIFY(!pixelsWhere(View(), isBlue).isNull());
  }

  // Undoing a point's change takes the table back and leaves a later fit alone.
  void undoOfAPointKeepsTheLaterFit() {
    Create({"0,0,0,0", "1000,0,2000,0", "0,1000,0,1000"});
    inputF_->setFields({"4", "1000", "1000", "2000", "1000"});
    inputF_->Button1->click();
    idispf_->Button2->click();
    QCOMPARE(idispf_->eA->text(), QStringLiteral("2.000000"));
    idispf_->undoPointChange();
    QCOMPARE(idispf_->Table().PointCount(), 3);
    QCOMPARE(idispf_->eA->text(), QStringLiteral("2.000000"));
    QCOMPARE(CorrectionCoefficients[0], 2.0);
  }

  void closeThatCannotWriteKeepsWindowOpen() {
    // The folder in this path does not exist, so the file cannot be created. Passing no records
    // keeps the set-up itself from trying to write there.
    Create({}, dir_.filePath(QStringLiteral("missing/Rastline2.Ini")));
    inputF_->showInFront();
    // close() returns false when the window refuses its close event. Window and dialog stay up, so
    // nothing entered is lost.
    QVERIFY(!idispf_->close());
    QVERIFY(idispf_->isVisible());
    QVERIFY(inputF_->isVisible());
    QVERIFY(!ticked_);
    QCOMPARE(messages_.size(), std::size_t{1});
    QVERIFY(messages_[0].text.startsWith(QStringLiteral("設定ファイルに書き込めません: ")));
  }

  void wheelZoomsFromViewAndTable() {
    Create({});
    Wheel(idispf_->PaintBox1, 120);
    QCOMPARE(Rect(), (ViewRectangle{-29, -29, 597, 597}));
    Wheel(idispf_->SG1->viewport(), -60);  // half a notch: nothing yet
    QCOMPARE(Rect(), (ViewRectangle{-29, -29, 597, 597}));
    Wheel(idispf_->SG1->viewport(), -60);
    // The two half notches add up to one. Each notch changes the width by about a tenth: 569 to
    // 626, then back to 564, not 569, because the tenth is taken from the larger width.
    QCOMPARE(Rect(), (ViewRectangle{2, 2, 566, 566}));

    // Not while a button pressed in the view is held.
    QTest::mousePress(idispf_->PaintBox1, Qt::LeftButton, {}, QPoint(50, 50));
    Wheel(idispf_->eB, 120);
    QCOMPARE(Rect(), (ViewRectangle{2, 2, 566, 566}));
    QTest::mouseRelease(idispf_->PaintBox1, Qt::LeftButton, {}, QPoint(50, 50));
    Wheel(idispf_->eB, 120);
    QCOMPARE(Rect(), (ViewRectangle{-26, -26, 594, 594}));
    idispf_->N1Click();
    QCOMPARE(Rect(), (ViewRectangle{0, 0, 569, 569}));
  }

  void dragPreviewsThenPans() {
    Create({});
    QCOMPARE(View().pixel(360, 300), qRgb(0, 0, 0));  // inside the block, near its right edge
    QTest::mousePress(idispf_->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    // The event is built by hand so that it reports the left button as held, which is what makes
    // the move a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), idispf_->PaintBox1->mapToGlobal(QPointF(130, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(idispf_->PaintBox1, &move);
    // While dragging only a picture of the view is shifted; the view rectangle changes at the
    // release.
    QCOMPARE(Rect(), (ViewRectangle{0, 0, 569, 569}));
    const QImage preview = View();
    // The drag is (30, -10), so this pixel shows what was at (360, 300), inside the block. Column
    // 205 now shows the former 175, left of the block's edge at 199; unmoved it would still be
    // black.
    QCOMPARE(preview.pixel(390, 290), qRgb(0, 0, 0));        // the snapshot, moved
    QCOMPARE(preview.pixel(205, 290), qRgb(255, 255, 255));  // 175 was white
    QTest::mouseRelease(idispf_->PaintBox1, Qt::LeftButton, {}, QPoint(130, 90));
    QCOMPARE(Rect(), (ViewRectangle{30, -10, 599, 559}));
    const QImage panned = View();
    QCOMPARE(panned.pixel(390, 290), qRgb(0, 0, 0));
    QCOMPARE(panned.pixel(205, 290), qRgb(255, 255, 255));
  }

  void doubleClickBringsFarPointIntoViewAndHighlightsIt() {
    Create({"10,10,1,1", "1900,950,5,6"});
    // Pan so that point 2 (view 541, 541 at the start) leaves the paint box.
    QTest::mousePress(idispf_->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    // The drag by 200 takes point 2 from about view x 541 to 741, past the paint box's last
    // column, 568.
    QTest::mouseRelease(idispf_->PaintBox1, Qt::LeftButton, {}, QPoint(500, 500));
    QCOMPARE(Rect(), (ViewRectangle{200, 200, 769, 769}));

    // Nothing selected yet: row 0 is the header, which is no point.
    QHeaderView* header = idispf_->SG1->horizontalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->sectionViewportPosition(1) + 10, 8));
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(Rect(), (ViewRectangle{200, 200, 769, 769}));
    QVERIFY(!inputF_->isVisible());

    const QRect cell = idispf_->SG1->visualItemRect(idispf_->SG1->item(2, 1));
    QTest::mouseDClick(idispf_->SG1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(idispf_->Table().SelectedRow(), 2);
    QVERIFY(inputF_->isVisible());
    QCOMPARE(inputF_->fields().title, QStringLiteral("2"));
    QCOMPARE(inputF_->eOutY->text(), QStringLiteral("6"));
    // The point now lies at the paint box's centre, circled in red over its marker.
    const QRect red = pixelsWhere(View(), isRed);
    // The same 8 x 8 size as the blue marker; the centre may be one pixel off because an even
    // width has no middle pixel.
    QCOMPARE(red.size(), QSize(8, 8));
    QVERIFY(qAbs(red.center().x() - 284) <= 1 && qAbs(red.center().y() - 284) <= 1);
    QVERIFY(Rect().Left < 200);
    // Any later repaint drops the highlight.
    idispf_->N2Click();
    QVERIFY(pixelsWhere(View(), isRed).isNull());
    QVERIFY(!pixelsWhere(View(), isBlue).isNull());
  }

  void computeFillsCoefficientsAndResiduals() {
    Create({"0,0,0,0", "100,0,200,0", "0,100,0,100", "100,100,200,100", "50,50,103,54"});
    // Earlier tests may have left their own results in this global; starting from the identity, a
    // 2.0 in element 0 can only come from this calculation.
    CorrectionCoefficients = kIdentityCoefficients;
    idispf_->Button2->click();
    QVERIFY(messages_.empty());
    QStringList texts;
    for (QLineEdit* e : {idispf_->eA, idispf_->eB, idispf_->eC, idispf_->eD, idispf_->eE, idispf_->eF,
                         idispf_->eG, idispf_->eH})
      texts << e->text();
    QCOMPARE(texts, (QStringList{"2.000000", "0.000000", "0.000000", "0.000000", "0.000000", "1.000000",
                                 "0.000000", "0.000000"}));
    QCOMPARE(CorrectionCoefficients[0], 2.0);
    QCOMPARE(CorrectionCoefficients[5], 1.0);
    QCOMPARE(Row(1).mid(5), (QStringList{"      0.000", "      0.000", "      0.000"}));
    // The first four points alone fix X = 2x and Y = y, which puts the fifth at (100, 50). It was
    // entered as (103, 54), so its residual is √(3² + 4²) = 5. Values are padded to eleven
    // characters.
    QCOMPARE(Row(5).mid(5), (QStringList{"      5.000", "    100.000", "     50.000"}));
  }

  // Every way the solve fails gets the one message, which names them all.
  void computeThatFailsChangesNothing_data() {
    QTest::addColumn<QStringList>("records");
    // The kind travels as an int because a QTest column needs a type known to Qt's meta-type
    // system.
    QTest::addColumn<int>("kind");
    const int cannotSolve = int(MessageKind::Information);
    QTest::newRow("three points") << QStringList{"0,0,0,0", "100,0,200,0", "0,100,0,100"} << cannotSolve;
    QTest::newRow("two alike") << QStringList{"0,0,0,0", "0,0,200,0", "0,100,0,100", "100,100,2,1"}
                               << cannotSolve;
    // x·y is 0 at all four points, so nothing fixes the factor of that term.
    QTest::newRow("three on a line") << QStringList{"0,0,0,0", "100,0,200,0", "200,0,400,0", "0,100,0,100"}
                                     << cannotSolve;
    // No three of these points lie on a line, yet x·y equals 200 x at each of them (100 x 200 =
    // 20000, 200 x 200 = 40000), so the two terms cannot be told apart.
    QTest::newRow("x·y products") << QStringList{"0,0,0,0", "0,100,0,100", "100,200,100,200",
                                                 "200,200,200,200"}
                                  << cannotSolve;
    // The difference of the first two world values is 2e308, beyond the largest double of about
    // 1.8e308, so the calculation overflows although each value can be stored.
    QTest::newRow("too large") << QStringList{"0,0,-1e308,0", "1,0,1e308,0", "0,1,0,1", "1,1,0,1"}
                               << cannotSolve;
    QTest::newRow("world text") << QStringList{"0,0,0,0", "100,0,abc,0", "0,100,0,100", "100,100,2,1"}
                                << int(MessageKind::Error);
  }
  void computeThatFailsChangesNothing() {
    QFETCH(QStringList, records);
    QFETCH(int, kind);
    Create(records);
    // The threes differ both from the identity and from the 1.0 in the fields, so a failed
    // calculation that reset or half filled the coefficients would be noticed.
    const Coefficients before{3, 0, 0, 0, 0, 3, 0, 0};
    CorrectionCoefficients = before;
    idispf_->Button2Click();
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(int(messages_[0].kind), kind);
    if (kind == int(MessageKind::Information))
      QCOMPARE(
          messages_[0].text,
          QStringLiteral("補正係数を計算できません。最初の4点の画像上の位置からは係数が一通りに定まらない"
                         "（4点に満たない、同じ位置の点がある、3点が一直線上にあるなど）か、"
                         "座標の値が大きすぎて計算が桁あふれしています。"));
    QCOMPARE(idispf_->eA->text(), QStringLiteral("1.0"));
    QCOMPARE(idispf_->eC->text(), QStringLiteral("0.0"));
    QVERIFY(CorrectionCoefficients == before);
    // Table and grid are both asked, since a residual written to either would look like a result.
    QCOMPARE(idispf_->Table().cell(1, Column::Error), QString());
    QCOMPARE(Row(1)[5], QString());
  }
};

// Supplies main() with the QApplication that widgets need. The .moc file is included below because
// a class with Q_OBJECT declared in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
