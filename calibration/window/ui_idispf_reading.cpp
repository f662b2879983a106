// The calibration window's reading controls: the reading options dialog, the
// ink preview, the trace overlay and the millimetre command. They sit in a row below the
// original controls, which keep their places.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "app/run/app_state.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/PaintBoxWidget.h"
#include "calibration/window/ReadingOptionsDialog.h"
#include "calibration/window/ink_picture.h"
#include "calibration/window/ui_form.h"
#include "convert/conversion_pipeline.h"
#include "imaging/kit/imagekit.h"
#include "imaging/kit/reduced_levels.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "widgets/message_box.h"
#include "widgets/ui_language.h"

namespace rl {

void TIdispf::createReadingControls() {
  ReadingButton = Place(new QPushButton(tr("読取設定"), this), 600, 600, 75, 25);
  MillimetreButton = Place(new QPushButton(tr("ミリ単位"), this), 680, 600, 75, 25);
  InkPreviewBox = Place(new QCheckBox(tr("インク表示"), this), 768, 604, 90, 17);
  connect(ReadingButton, &QPushButton::clicked, this, [this] { readingButtonClick(); });
  connect(MillimetreButton, &QPushButton::clicked, this, [this] { millimetreButtonClick(); });

  // The box and its menu item agree before a preview starts: one that fails
  // unticks both, and no later sync may tick them again.
  InkPreviewAction = PopupMenu1->addAction(tr("インク表示"));
  InkPreviewAction->setCheckable(true);
  connect(InkPreviewAction, &QAction::toggled, InkPreviewBox, &QCheckBox::setChecked);
  connect(InkPreviewBox, &QCheckBox::toggled, InkPreviewAction, &QAction::setChecked);
  connect(InkPreviewBox, &QCheckBox::toggled, this, [this](bool on) { showInkPreview(on); });

  TracePreviewBox = Place(new QCheckBox(tr("トレース表示"), this), 862, 604, 100, 17);
  TracePreviewAction = PopupMenu1->addAction(tr("トレース表示"));
  TracePreviewAction->setCheckable(true);
  connect(TracePreviewAction, &QAction::toggled, TracePreviewBox, &QCheckBox::setChecked);
  connect(TracePreviewBox, &QCheckBox::toggled, TracePreviewAction, &QAction::setChecked);
  connect(TracePreviewBox, &QCheckBox::toggled, this, [this](bool on) { showTracePreview(on); });
  TraceInfoLabel = new QLabel(this);
  StatusBar1->addPermanentWidget(TraceInfoLabel);
  traceOverlay_ = new TraceOverlay(this);
  connect(traceOverlay_, &TraceOverlay::changed, this, [this] { traceChanged(); });
  // The bare mouse over the view names the traced entity under it.
  PaintBox1->setMouseTracking(true);
}

ReadingOptions TIdispf::storedReadingOptions() const {
  return readReadingOptions(IniFile(settingsPath_), image_);
}

void TIdispf::readingButtonClick() {
  reportErrors(
      [this] {
        // Values that cannot be read are named, and offered at their defaults
        // to be chosen again.
        const StoredReadingOptions stored = readStoredReadingOptions(IniFile(settingsPath_), image_);
        for (const StoredValueError& e : stored.unreadable)
          showMessage(MessageKind::Error, errorText(e), this);
        ReadingOptionsDialog dialog(this);
        dialog.setOptions(stored.options);
        if (dialog.exec() != QDialog::Accepted) return;
        IniFile ini(settingsPath_);
        writeReadingOptions(ini, image_, dialog.options());
        if (InkPreviewBox->isChecked()) showInkPreview(true);
        if (TracePreviewBox->isChecked()) showTracePreview(true);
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
                      tr("この画像には解像度が記録されていないため、ミリ単位に設定できません。"
                         "基点を登録して補正してください。"),
                      this);
          return;
        }
        rememberCoefficients(readStoredReadingOptions(IniFile(settingsPath_), image_).options.unit);
        applyTransform(millimetreTransform(dpiX, dpiY, ImageHeight));
        clearResiduals();
        tickCorrectionSwitch_();
        // The unit alone: the other options stay as stored, read or not.
        IniFile ini(settingsPath_);
        writeDrawingUnit(ini, image_, DrawingUnit::Millimetre);
        traceUnit_ = DrawingUnit::Millimetre;
      },
      this);
}

void TIdispf::showInkPreview(bool on) {
  // The old picture goes first in either case. With no image nothing new is built and the repaint
  // alone follows.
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
      // The blocked box cannot call showInkPreview again from here, but neither can it tell the
      // menu action, which is therefore unticked separately.
      const QSignalBlocker block(InkPreviewBox);
      InkPreviewBox->setChecked(false);
      InkPreviewAction->setChecked(false);
    }
  }
  repaintView();
}

void TIdispf::showTracePreview(bool on) {
  hovered_.clear();
  if (!on || ImageHandle == 0) {
    traceOverlay_->clear();
    showTraceInfo();
    PaintBox1->update();
    return;
  }
  const bool started = reportErrors(
      [this] {
        const ReadingOptions reading = storedReadingOptions();
        traceUnit_ = reading.unit;
        // Taken here: the image layer belongs to the UI thread, its row sources do not.
        std::vector<std::unique_ptr<RowSource>> sources;
        sources.push_back(IKTakeRows(ImageHandle));
        if (reading.white.kind == WhiteRuleKind::Automatic) sources.push_back(IKTakeRows(ImageHandle));
        // Pens named as the file names them: in the unit under the correction.
        traceOverlay_->request(std::move(sources), reading, currentCorrection());
      },
      this);
  if (!started) {
    traceOverlay_->clear();
    const QSignalBlocker block(TracePreviewBox);
    TracePreviewBox->setChecked(false);
    TracePreviewAction->setChecked(false);
  }
  showTraceInfo();
  PaintBox1->update();
}

void TIdispf::traceChanged() {
  if (!traceOverlay_->failure().isEmpty()) {
    // Copied before clear, so that the message does not depend on what clear leaves in the
    // overlay.
    const QString failure = traceOverlay_->failure();
    traceOverlay_->clear();
    {
      // The blocker's scope ends before the message box opens, so the check box sends its signals
      // again while the message is up.
      const QSignalBlocker block(TracePreviewBox);
      TracePreviewBox->setChecked(false);
      TracePreviewAction->setChecked(false);
    }
    showMessage(MessageKind::Error, failure, this);
  }
  showTraceInfo();
  PaintBox1->update();
}

std::optional<Correction> TIdispf::currentCorrection() const {
  // As the conversion maps the sheet: in pixels without the switch.
  const Transform transform = correctionTransform(correctionSwitch_ && correctionSwitch_());
  if (transform.kind == TransformKind::None) return std::nullopt;
  return Correction::of(transform);
}

void TIdispf::hoverTrace(QPoint pos) {
  const QString before = hovered_;
  hovered_.clear();
  ImagePlacement placement;
  const ViewRectangle& r = view_.ViewRect();
  const IKRect rect{r.Left, r.Top, r.Right, r.Bottom};
  if (TracePreviewBox->isChecked() && !traceOverlay_->layer().empty() &&
      placeImage(ImageWidth, ImageHeight, rect, placement)) {
    const double scale = static_cast<double>(placement.scale);
    // The centre of the view pixel, where image pixel (c, r) has its centre at (c, r).
    const QPointF at((pos.x() + 0.5 - rect.left) * scale - static_cast<double>(placement.offsetX),
                     (pos.y() + 0.5 - rect.top) * scale - static_cast<double>(placement.offsetY));
    constexpr double kReachViewPixels = 4.0;
    const std::optional<Correction> correction = currentCorrection();
    // A string's box before the shapes: the line under a figure runs through it.
    const TraceLayer& layer = traceOverlay_->layer();
    if (const int text = layer.pickText(at, kReachViewPixels * scale); text >= 0)
      hovered_ = describeTracedText(layer.texts()[text], correction, traceUnit_);
    else if (const int picked = layer.pick(at, kReachViewPixels * scale); picked >= 0)
      hovered_ = describeTracedShape(layer.shapes()[picked], correction, traceUnit_);
  }
  if (hovered_ != before) showTraceInfo();
}

void TIdispf::showTraceInfo() {
  if (TracePreviewBox->isChecked() && traceOverlay_->computing())
    TraceInfoLabel->setText(tr("トレースを計算中…"));
  else
    TraceInfoLabel->setText(hovered_);
}

}  // namespace rl
