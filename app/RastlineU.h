#pragma once
// The main window: image and DXF names, the correction switch, the log, and
// the buttons that convert, stop, open the calibration window and close.
// Handlers keep the names of the controls and events they serve.
//
// Closing it ends the program: the settings are written at once and the
// window goes, together with the program's other windows; a conversion under
// way runs to its end, and the program ends once it has returned. When the
// settings cannot be written the user is told once and the window stays; the
// next close ends the program all the same.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/run/conversion_run.h"
#include "record/stored_value_error.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rl {

// How a browse button asks for a file name; nullopt when the user cancels.
enum class FileDialogKind { OpenImage, SaveDxf };
using FileChooser = std::function<std::optional<QString>(FileDialogKind, QWidget* parent)>;

// What the program's other windows do when the main window's image changes:
// leave stores what they show of the image being left (false when that
// failed and was told: the change is then refused), enter reads the record
// of the image named.
struct ImageFollower {
  std::function<bool()> leave;
  std::function<void(const QString& image)> enter;
};

class TRastlineF : public QWidget, private ConversionHost {
  Q_OBJECT

 public:
  // settingsPath: the settings file (beside the executable in the program).
  explicit TRastlineF(QString settingsPath, QWidget* parent = nullptr);
  ~TRastlineF() override;

  // The calibration window's opening, called by the settings button once the
  // image is loaded and measured.
  void setCalibrationOpener(std::function<void()> open) { openCalibration_ = std::move(open); }
  // Replaces the file dialogs (tests).
  void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void setImageFollower(ImageFollower follower) { follower_ = std::move(follower); }

  const QString& SettingsPath() const { return settingsPath_; }
  // The image name, and the DXF name proposed from it: what Button2, a drop
  // and the command "open" choose. Refused (both names as they were) when
  // the image being left could not be stored.
  void takeImageName(const QString& name);
  // Makes the image named in Edit2 the one the windows hold, when it is
  // another: the coefficients, the switch and what the other windows show of
  // the image being left are stored under its name, and those of the new
  // one read. Runs when a name is chosen or typed and before every use of
  // the name. False (Edit2 back to the held image) when the storing failed.
  bool followImage();
  bool running() const { return running_; }

  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QCheckBox* CheckBox1;
  QPlainTextEdit* Memo1;

  // Cleared to ask a running conversion to stop.
  bool ConversionBusy = false;

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // An image file dropped from a file manager anywhere on the window is taken
  // as if chosen with Button2.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createControls();
  void FormCreate();
  // The one read of the held image's coefficients, projective map and switch.
  void readRecord();
  void storeRecord();
  // Writes the settings; false when that failed, which the error box shows
  // when report is set.
  bool FormClose(bool report);
  void FormDestroy();

  void appendLog(const QString& line) override;
  bool keepRunning() const override;
  void ProcessMessages() override;
  void showUnsupportedFile() override;
  // The image's reading options as stored in the settings file.
  ReadingOptions Reading() const override;

  QString settingsPath_;
  std::function<void()> openCalibration_;
  FileChooser chooseFile_;
  ImageFollower follower_;
  // The image whose coefficients, projective map and switch the window holds.
  QString recordImage_;
  bool running_ = false;
  bool quitAfterRun_ = false;
  // A close could not write the settings and the user was told so.
  bool closeRefused_ = false;
  // The image's stored correction could not be read at start (the log says
  // why). Until a calibration replaces it, a corrected conversion is refused
  // with it and the close writes no coefficients over the stored texts.
  std::optional<StoredValueError> unreadCorrection_;
  bool unreadCorrectionInUse() const;
};

}  // namespace rl
