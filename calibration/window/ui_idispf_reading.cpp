// The calibration window's reading controls: the reading options dialog, the
// ink preview and the millimetre command. They sit in a row below the
// original controls, which keep their places.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/run/app_state.h"
#include "convert/conversion_pipeline.h"
#include "calibration/window/ink_picture.h"
#include "widgets/message_box.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/ReadingOptionsDialog.h"
#include "calibration/window/ui_form.h"
#include "dxf/fixed_format.h"
#include "imaging/kit/imagekit.h"
#include "imaging/kit/reduced_levels.h"
#include "record/image_record.h"
#include "settings/ini_file.h"

namespace rl {

void TIdispf::CreateReadingControls() {
  ReadingButton = Place(new QPushButton(QStringLiteral("読取設定"), this), 600, 600, 75, 25);
  MillimetreButton = Place(new QPushButton(QStringLiteral("ミリ単位"), this), 680, 600, 75, 25);
  InkPreviewBox = Place(new QCheckBox(QStringLiteral("インク表示"), this), 768, 604, 90, 17);
  connect(ReadingButton, &QPushButton::clicked, this, [this] { ReadingButtonClick(); });
  connect(MillimetreButton, &QPushButton::clicked, this, [this] { MillimetreButtonClick(); });
  connect(InkPreviewBox, &QCheckBox::toggled, this, [this](bool on) { ShowInkPreview(on); });

  InkPreviewAction = PopupMenu1->addAction(QStringLiteral("インク表示"));
  InkPreviewAction->setCheckable(true);
  connect(InkPreviewAction, &QAction::toggled, InkPreviewBox, &QCheckBox::setChecked);
  connect(InkPreviewBox, &QCheckBox::toggled, InkPreviewAction, &QAction::setChecked);
}

ReadingOptions TIdispf::StoredReadingOptions() const {
  return ReadReadingOptions(IniFile(settingsPath_), imageName_());
}

void TIdispf::ReadingButtonClick() {
  ReportErrors(
      [this] {
        ReadingOptionsDialog dialog(this);
        dialog.SetOptions(StoredReadingOptions());
        if (dialog.exec() != QDialog::Accepted) return;
        IniFile ini(settingsPath_);
        WriteReadingOptions(ini, imageName_(), dialog.Options());
        if (InkPreviewBox->isChecked()) ShowInkPreview(true);
      },
      this);
}

void TIdispf::MillimetreButtonClick() {
  ReportErrors(
      [this] {
        std::int32_t dpiX = 0;
        std::int32_t dpiY = 0;
        if (ImageHandle == 0 || !IKHasResolution(ImageHandle) || !IKGetDpi(ImageHandle, dpiX, dpiY)) {
          ShowMessage(MessageKind::Information,
                      QStringLiteral("この画像には解像度が記録されていないため、ミリ単位に設定できません。"
                                     "基点を登録して補正してください。"),
                      this);
          return;
        }
        const Coefficients c = MillimetreCoefficients(dpiX, dpiY, ImageHeight);
        const std::array<QLineEdit*, 8> edits = CoefficientEdits();
        for (std::size_t i = 0; i < edits.size(); ++i) {
          edits[i]->setText(QString::fromStdString(FormatFixed(c[i], 8, 6)));
          edits[i]->setCursorPosition(0);
        }
        CorrectionCoefficients = c;
        tickCorrectionSwitch_();
        ReadingOptions options = StoredReadingOptions();
        options.unit = DrawingUnit::Millimetre;
        IniFile ini(settingsPath_);
        WriteReadingOptions(ini, imageName_(), options);
      },
      this);
}

void TIdispf::ShowInkPreview(bool on) {
  inkPicture_.reset();
  if (on && ImageHandle != 0) {
    const bool made = ReportErrors(
        [this] {
          const IKHandle image = ImageHandle;
          inkPicture_ = inkPicture([image] { return IKTakeRows(image); }, StoredReadingOptions());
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
  RepaintView();
}

}  // namespace rl
