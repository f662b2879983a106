// The calibration window's reading controls: the reading options dialog, the
// ink preview and the millimetre command. They sit in a row below the
// original controls, which keep their places.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/run/app_state.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/ReadingOptionsDialog.h"
#include "calibration/window/ink_picture.h"
#include "calibration/window/ui_form.h"
#include "convert/conversion_pipeline.h"
#include "dxf/fixed_format.h"
#include "imaging/kit/imagekit.h"
#include "imaging/kit/reduced_levels.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "widgets/message_box.h"

namespace rl {

void TIdispf::createReadingControls() {
  ReadingButton = Place(new QPushButton(QStringLiteral("読取設定"), this), 600, 600, 75, 25);
  MillimetreButton = Place(new QPushButton(QStringLiteral("ミリ単位"), this), 680, 600, 75, 25);
  InkPreviewBox = Place(new QCheckBox(QStringLiteral("インク表示"), this), 768, 604, 90, 17);
  connect(ReadingButton, &QPushButton::clicked, this, [this] { readingButtonClick(); });
  connect(MillimetreButton, &QPushButton::clicked, this, [this] { millimetreButtonClick(); });
  connect(InkPreviewBox, &QCheckBox::toggled, this, [this](bool on) { showInkPreview(on); });

  InkPreviewAction = PopupMenu1->addAction(QStringLiteral("インク表示"));
  InkPreviewAction->setCheckable(true);
  connect(InkPreviewAction, &QAction::toggled, InkPreviewBox, &QCheckBox::setChecked);
  connect(InkPreviewBox, &QCheckBox::toggled, InkPreviewAction, &QAction::setChecked);
}

ReadingOptions TIdispf::storedReadingOptions() const {
  return readReadingOptions(IniFile(settingsPath_), imageName_());
}

void TIdispf::readingButtonClick() {
  reportErrors(
      [this] {
        ReadingOptionsDialog dialog(this);
        dialog.setOptions(storedReadingOptions());
        if (dialog.exec() != QDialog::Accepted) return;
        IniFile ini(settingsPath_);
        writeReadingOptions(ini, imageName_(), dialog.options());
        if (InkPreviewBox->isChecked()) showInkPreview(true);
      },
      this);
}

void TIdispf::millimetreButtonClick() {
  reportErrors(
      [this] {
        std::int32_t dpiX = 0;
        std::int32_t dpiY = 0;
        if (ImageHandle == 0 || !IKHasResolution(ImageHandle) || !IKGetDpi(ImageHandle, dpiX, dpiY)) {
          showMessage(MessageKind::Information,
                      QStringLiteral("この画像には解像度が記録されていないため、ミリ単位に設定できません。"
                                     "基点を登録して補正してください。"),
                      this);
          return;
        }
        const Coefficients c = millimetreCoefficients(dpiX, dpiY, ImageHeight);
        const std::array<QLineEdit*, 8> edits = coefficientEdits();
        for (std::size_t i = 0; i < edits.size(); ++i) {
          edits[i]->setText(QString::fromStdString(formatFixed(c[i], 8, 6)));
          edits[i]->setCursorPosition(0);
        }
        CorrectionCoefficients = c;
        tickCorrectionSwitch_();
        ReadingOptions options = storedReadingOptions();
        options.unit = DrawingUnit::Millimetre;
        IniFile ini(settingsPath_);
        writeReadingOptions(ini, imageName_(), options);
      },
      this);
}

void TIdispf::showInkPreview(bool on) {
  inkPicture_.reset();
  if (on && ImageHandle != 0) {
    const bool made = reportErrors(
        [this] {
          const IKHandle image = ImageHandle;
          inkPicture_ = inkPicture([image] { return IKTakeRows(image); }, storedReadingOptions());
          // Build the reduced levels now, so that every repaint is fast.
          inkPicture_->reduced = std::make_unique<ReducedLevels>(*inkPicture_);
          for (int k = 1; k <= inkPicture_->reduced->topLevel(); ++k) inkPicture_->reduced->level(k);
        },
        this);
    if (!made) {
      inkPicture_.reset();
      const QSignalBlocker block(InkPreviewBox);
      InkPreviewBox->setChecked(false);
      InkPreviewAction->setChecked(false);
    }
  }
  repaintView();
}

}  // namespace rl
