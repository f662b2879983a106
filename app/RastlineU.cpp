#include "app/RastlineU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <exception>
#include <initializer_list>

#include "app/run/app_state.h"
#include "imaging/kit/imagekit.h"
#include "record/image_record.h"
#include "settings/file_names.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "widgets/app_font.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/ui_language.h"
#include "widgets/whole_text_tip.h"

namespace rl {
namespace {

// The run button's two texts, translated where shown.
constexpr char kConvert[] = QT_TRANSLATE_NOOP("rl::TRastlineF", "変　換");
constexpr char kStop[] = QT_TRANSLATE_NOOP("rl::TRastlineF", "中　断");

template <typename W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

// The file that a drag from a file manager carries: the first one, if it is a
// local file (the open dialog chooses no folders either). Only a copy is
// accepted, so that the file manager never removes the dragged file.
std::optional<QString> draggedFile(const QDropEvent& event) {
  if (!(event.possibleActions() & Qt::CopyAction) || !event.mimeData()->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = event.mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
  const QString name = urls.first().toLocalFile();
  if (QFileInfo(name).isDir()) return std::nullopt;
  return name;
}

}  // namespace

TRastlineF::TRastlineF(QString settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)),
      chooseFile_([this](FileDialogKind kind, QWidget* parent) {
        // Beside the current image; the DXF under the name proposed.
        return runFileDialog(kind == FileDialogKind::OpenImage ? makeOpenImageDialog(parent, Edit2->text())
                                                               : makeSaveDxfDialog(parent, Edit1->text()));
      }) {
  createControls();
  FormCreate();
}

TRastlineF::~TRastlineF() { FormDestroy(); }

void TRastlineF::createControls() {
  setWindowTitle(tr("DXFをイメージに変換する"));
  setFont(windowFont());
  setFixedSize(506, 293);
  move(198, 118);

  Label2 = new QLabel(tr("イメージファイル名"), this);
  Label2->move(8, 16);
  Edit2 = Place(new QLineEdit(QStringLiteral("Edit2"), this), 16, 32, 369, 20);
  Button2 = Place(new QPushButton(tr("参　照"), this), 304, 8, 75, 25);
  Label1 = new QLabel(tr("DXFファイル名"), this);
  Label1->move(8, 88);
  Edit1 = Place(new QLineEdit(QStringLiteral("Edit1"), this), 16, 104, 369, 20);
  Button1 = Place(new QPushButton(tr("参　照"), this), 304, 80, 75, 25);
  CheckBox1 = Place(new QCheckBox(tr("座標補正"), this), 408, 8, 81, 17);
  Button3 = Place(new QPushButton(tr(kConvert), this), 408, 32, 75, 25);
  Button4 = Place(new QPushButton(tr("閉じる"), this), 408, 72, 75, 25);
  Button5 = Place(new QPushButton(tr("設　定　"), this), 408, 120, 75, 25);
  Memo1 = Place(new QPlainTextEdit(QStringLiteral("Memo1"), this), 8, 152, 489, 129);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to Button5 and CheckBox1 instead of typing into the log.
  Memo1->setTabChangesFocus(true);
  // Files dropped on the fields or the log go to the window, not into their text.
  setAcceptDrops(true);
  for (QWidget* field : std::initializer_list<QWidget*>{Edit1, Edit2, Memo1}) field->setAcceptDrops(false);
  Label1->adjustSize();
  Label2->adjustSize();
  tipWholeTextWhenCut(Edit1);
  tipWholeTextWhenCut(Edit2);

  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Edit2);
  setTabOrder(Edit2, Button2);
  setTabOrder(Button2, Button3);
  setTabOrder(Button3, Button4);
  setTabOrder(Button4, Memo1);
  setTabOrder(Memo1, Button5);
  setTabOrder(Button5, CheckBox1);

  connect(Button1, &QPushButton::clicked, this, [this] { reportErrors([this] { Button1Click(); }, this); });
  connect(Button2, &QPushButton::clicked, this, [this] { reportErrors([this] { Button2Click(); }, this); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { reportErrors([this] { Button5Click(); }, this); });
  // A typed name is taken once the typing is done (Enter, or the field left).
  connect(Edit2, &QLineEdit::editingFinished, this, [this] { followImage(); });
}

void TRastlineF::FormCreate() {
  IKLoadLibrary();
  ImageHandle = 0;
  Edit1->clear();
  Edit2->clear();
  Memo1->setPlainText(tr("開始"));

  {
    const IniFile ini(settingsPath_);
    Edit2->setText(ini.ReadString(FileSection(), inputNameKey(), QString()));
    Edit1->setText(ini.ReadString(FileSection(), outputNameKey(), QString()));
  }
  recordImage_ = Edit2->text();
  readRecord();
}

void TRastlineF::readRecord() {
  const IniFile ini(settingsPath_);
  unreadCorrection_.reset();
  try {
    CorrectionCoefficients = readCoefficients(ini, recordImage_);
    CorrectionProjective = readProjective(ini, recordImage_);
  } catch (const StoredValueError& e) {
    CorrectionCoefficients = kIdentityCoefficients;
    CorrectionProjective.reset();
    unreadCorrection_ = e;
    appendLog(errorText(e));
  }
  CheckBox1->setChecked(readCorrectionSwitch(ini, recordImage_));
}

void TRastlineF::storeRecord() {
  IniFile ini(settingsPath_);
  // Stored texts that could not be read stay as they are, unless a
  // calibration has replaced them since.
  if (!unreadCorrectionInUse()) writeCoefficients(ini, recordImage_, CorrectionCoefficients);
  writeCorrectionSwitch(ini, recordImage_, CheckBox1->isChecked());
}

bool TRastlineF::followImage() {
  const QString next = Edit2->text();
  if (next == recordImage_) return true;
  // The calibration window first: its close may tick the switch being stored.
  const bool left = (!follower_.leave || follower_.leave()) && reportErrors([this] { storeRecord(); }, this);
  if (!left) {
    Edit2->setText(recordImage_);
    return false;
  }
  recordImage_ = next;
  readRecord();
  if (follower_.enter) follower_.enter(recordImage_);
  return true;
}

bool TRastlineF::FormClose(bool report) {
  const auto write = [this] {
    IniFile ini(settingsPath_);
    ini.WriteString(FileSection(), inputNameKey(), Edit2->text());
    ini.WriteString(FileSection(), outputNameKey(), Edit1->text());
    storeRecord();
  };
  // A name typed and not yet taken is taken now, so that what is written
  // below belongs to the image it is written under.
  followImage();
  if (report) return reportErrors(write, this);
  try {
    write();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TRastlineF::FormDestroy() {
  // The image is freed before the library that loaded it is unloaded.
  if (ImageHandle != 0) {
    IKFreeMemory(ImageHandle);
    ImageHandle = 0;
  }
  IKUnloadLibrary();
}

void TRastlineF::Button2Click() {
  const std::optional<QString> chosen = chooseFile_(FileDialogKind::OpenImage, this);
  if (chosen) takeImageName(*chosen);
}

void TRastlineF::takeImageName(const QString& name) {
  const QString dxfName = Edit1->text();
  Edit2->setText(name);
  Edit1->setText(changeFileExt(name, QStringLiteral(".dxf")));
  if (!followImage()) Edit1->setText(dxfName);
}

void TRastlineF::Button1Click() {
  const std::optional<QString> chosen = chooseFile_(FileDialogKind::SaveDxf, this);
  if (chosen) Edit1->setText(*chosen);
}

void TRastlineF::Button3Click() {
  if (Button3->text() == tr(kConvert) && !running_ && followImage()) {
    Button3->setText(tr(kStop));
    QCoreApplication::processEvents();
    ConversionBusy = true;
    const bool correction = CheckBox1->isChecked();
    const QString dxfName = Edit1->text();
    const QString imageName = Edit2->text();
    running_ = true;
    reportErrors(
        [&] {
          if (correction && unreadCorrectionInUse()) throw *unreadCorrection_;
          RunConversion(imageName, dxfName, correction, *this);
        },
        this);
    running_ = false;
    Button3->setText(tr(kConvert));
  }
  ConversionBusy = false;
  if (quitAfterRun_ && !running_) QCoreApplication::quit();
}

void TRastlineF::Button4Click() { close(); }

bool TRastlineF::unreadCorrectionInUse() const {
  return unreadCorrection_ && CorrectionCoefficients == kIdentityCoefficients && !CorrectionProjective;
}

void TRastlineF::Button5Click() {
  // The running conversion reads the loaded image: it must not be replaced under it.
  if (running_) return;
  if (Edit2->text().isEmpty() || !followImage()) return;
  if (ImageHandle != 0) {
    IKFreeMemory(ImageHandle);
    ImageHandle = 0;
  }
  ImageHandle = IKFileLoad(Edit2->text());
  if (ImageHandle == 0) {
    appendLog(IKLoadError());
    return;
  }
  const ImageSize size = MeasureImage(ImageHandle);
  ImageWidth = size.width;
  ImageHeight = size.height;
  IKPrepareDisplay(ImageHandle);
  if (openCalibration_) openCalibration_();
}

void TRastlineF::closeEvent(QCloseEvent* event) {
  // Once told that the settings cannot be written, the user can still quit:
  // the next close tries again without a word and goes ahead regardless.
  if (!FormClose(!closeRefused_) && !closeRefused_) {
    closeRefused_ = true;
    event->ignore();
    return;
  }
  event->accept();
  // The other windows end with the program, without their own closing: the
  // calibration window's would write the settings after this window's.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this && window->isVisible()) window->hide();
  if (running_) {
    // The run goes on to its end, out of sight; the program ends once it has returned.
    quitAfterRun_ = true;
    return;
  }
  QCoreApplication::quit();
}

void TRastlineF::dragEnterEvent(QDragEnterEvent* event) {
  if (!draggedFile(*event)) return;
  // A file manager may propose a move, so the action is set to copy before accepting.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TRastlineF::dropEvent(QDropEvent* event) {
  const std::optional<QString> name = draggedFile(*event);
  if (!name) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  takeImageName(*name);
}

void TRastlineF::appendLog(const QString& line) { Memo1->appendPlainText(line); }

bool TRastlineF::keepRunning() const { return ConversionBusy; }

void TRastlineF::ProcessMessages() { QCoreApplication::processEvents(); }

ReadingOptions TRastlineF::Reading() const {
  return readReadingOptions(IniFile(settingsPath_), recordImage_);
}

void TRastlineF::showUnsupportedFile() {
  showMessage(MessageKind::Information, tr("未サポートのファイルです"), this);
}

}  // namespace rl
