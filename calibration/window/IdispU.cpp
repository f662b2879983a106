#include "calibration/window/IdispU.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QWheelEvent>

#include "app/run/app_state.h"
#include "calibration/calibration_store.h"
#include "calibration/correction_solve.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/InpuU.h"
#include "calibration/window/PaintBoxWidget.h"
#include "calibration/window/ui_form.h"
#include "imaging/kit/image_renderer.h"
#include "imaging/kit/imagekit.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/number_text.h"
#include "widgets/message_box.h"
#include "widgets/ui_language.h"

namespace rl {

TIdispf* Idispf = nullptr;

namespace {

constexpr char kBasePointPrompt[] = QT_TRANSLATE_NOOP("rl::TIdispf", "基点をクリックしてください");
// Every way the solve can fail: the first four image positions fix no single
// correction (fewer than four, two alike, three on a line, or x·y products
// that make the system singular), or the numbers are too large for it.
constexpr char kCannotSolve[] =
    QT_TRANSLATE_NOOP("rl::TIdispf",
                      "補正係数を計算できません。最初の4点の画像上の位置からは係数が一通りに定まらない"
                      "（4点に満たない、同じ位置の点がある、3点が一直線上にあるなど）か、"
                      "座標の値が大きすぎて計算が桁あふれしています。");
constexpr int kWheelNotch = 120;
// Stands out against ink, paper, the blue markers and the red highlight.
const QColor kTraceColour(255, 0, 200);

MouseButton buttonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    default:
      return MouseButton::Other;
  }
}

// Ellipse in the bounding box (left, top)-(right, bottom), right and bottom
// exclusive: a box 8 pixels wide gives a circle 8 pixels across.
void drawCircle(QPainter& painter, const ViewRectangle& box) {
  painter.drawEllipse(QRect(box.Left, box.Top, box.Right - box.Left - 1, box.Bottom - box.Top - 1));
}

IKRect toIKRect(const ViewRectangle& r) { return IKRect{r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

TIdispf::TIdispf(QString settingsPath, std::function<QString()> imageName,
                 std::function<void()> tickCorrectionSwitch, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)),
      imageName_(std::move(imageName)),
      tickCorrectionSwitch_(std::move(tickCorrectionSwitch)) {
  createControls();
  createReadingControls();
  createPointControls();
  FormCreate();
}

TIdispf::~TIdispf() = default;

void TIdispf::FormCreate() {
  readImage(imageName_());
  for (const Column c : {Column::WX, Column::WY, Column::XX, Column::YY})
    SG1->setColumnWidth(static_cast<int>(c), 60);
  // The grid starts on row 1 as a string grid does, without that counting as a
  // selection: a focus that lands on the grid must not select a row either.
  SG1->setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
  connect(SG1, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { SG1SelectCell(row, column); });
  // A press selects its row also on the cell that is current already, which
  // changes no current cell: row 1 at start, or a row selected before.
  connect(SG1, &QTableWidget::cellPressed, this, [this](int row, int column) { SG1SelectCell(row, column); });
  StatusBar1->showMessage(moveHint());
  view_.resetOverviewRect(PaintBox2->width(), PaintBox2->height());
  PaintBox2->update();
}

std::array<QLineEdit*, 8> TIdispf::coefficientEdits() const { return {eA, eB, eC, eD, eE, eF, eG, eH}; }

void TIdispf::readImage(const QString& imageName) {
  image_ = imageName;
  endPreviews();
  undo_.clear();
  transform_.reset();
  const CoefficientTexts texts = loadCalibrationSettings(settingsPath_, image_, table_);
  const std::array<QLineEdit*, 8> edits = coefficientEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(texts[i]);
  try {
    const IniFile ini(settingsPath_);
    TransformBox->setCurrentIndex(static_cast<int>(readTransformKind(ini, image_)));
  } catch (const StoredValueError&) {
    // The main window's log names it; the stored text is written over only
    // by a calibration chosen here.
    TransformBox->setCurrentIndex(static_cast<int>(TransformKind::Bilinear));
  }
  RmsLabel->clear();
  RmsPixelsLabel->clear();
  // The dialog's row number and fields were the last image's.
  if (entryDialog_ != nullptr) entryDialog_->setFields(EntryFields{tr("入力"), {}, {}, {}, {}});
  syncGrid();
  repaintView();
}

bool TIdispf::leaveImage() {
  if (!isVisible()) return true;
  if (!FormClose()) return false;
  hide();
  return true;
}

void TIdispf::endPreviews() {
  if (InkPreviewBox->isChecked()) InkPreviewBox->setChecked(false);
  if (TracePreviewBox->isChecked()) TracePreviewBox->setChecked(false);
  inkPicture_.reset();
}

void TIdispf::openOnImage() {
  // Another image, or the same one loaded anew.
  endPreviews();
  undo_.clear();
  view_.setImageSize(ImageWidth, ImageHeight);
  resetViewRect();
  // The overview shows the image just loaded, not what it showed before.
  PaintBox2->update();
  show();
  raise();
  activateWindow();
}

void TIdispf::resetViewRect() {
  view_.resetViewRect(PaintBox1->width(), PaintBox1->height());
  repaintView();
}

void TIdispf::syncGrid() {
  SG1->setRows(table_.rowCount());
  for (int r = 0; r < table_.rowCount(); ++r)
    for (int c = 0; c < kColumnCount; ++c) SG1->setCell(r, c, table_.cell(r, static_cast<Column>(c)));
  for (int r = 1; r < table_.rowCount(); ++r) {
    SG1->setCell(r, kColumnCount, QString());
    QTableWidgetItem* check = SG1->item(r, kColumnCount);
    if (r <= table_.PointCount())
      check->setCheckState(table_.isEnabled(r) ? Qt::Checked : Qt::Unchecked);
    else
      check->setData(Qt::CheckStateRole, QVariant());
  }
  // A changed table may have mended (or broken) the cells the markers read.
  markerErrorShown_ = false;
}

void TIdispf::repaintView() {
  highlight_.reset();
  markerErrorShown_ = false;
  PaintBox1->update();
}

void TIdispf::DrawPointHighlight(const ViewRectangle& box) {
  highlight_ = box;
  PaintBox1->update();
}

void TIdispf::showEntry(const EntryFields& fields, bool show) {
  if (entryDialog_ == nullptr) return;
  entryDialog_->setFields(fields);
  if (show) entryDialog_->showInFront();
}

// --- painting ---------------------------------------------------------------

void TIdispf::PaintBox1Paint(QPainter& painter) {
  // During a drag the view shows only what the preview drew; the image is not
  // rendered again until the release.
  if (!view_.Dragging() || frame_.isNull()) renderFrame();
  painter.drawPixmap(0, 0, frame_);
}

void TIdispf::renderFrame() {
  const qreal ratio = PaintBox1->devicePixelRatioF();
  const QSize pixels = PaintBox1->size() * ratio;
  if (frame_.size() != pixels) {
    frame_ = QPixmap(pixels);
    frame_.setDevicePixelRatio(ratio);
  }
  frame_.fill(PaintBox1->palette().color(QPalette::Window));
  QPainter painter(&frame_);
  // Markers are filled with the view's background, as the original canvas did.
  painter.setBrush(PaintBox1->palette().brush(QPalette::Window));
  if (ImageHandle != 0) {
    if (inkPicture_)
      renderImage(painter, *inkPicture_, toIKRect(view_.ViewRect()));
    else
      IKImageOut(painter, ImageHandle, toIKRect(view_.ViewRect()));
    DrawTrace(painter);
    DrawControlPointMarkers(painter);
  }
  if (highlight_) {
    painter.setPen(QColor(255, 0, 0));
    drawCircle(painter, *highlight_);
  }
}

void TIdispf::DrawTrace(QPainter& painter) {
  ImagePlacement placement;
  const IKRect rect = toIKRect(view_.ViewRect());
  if (!TracePreviewBox->isChecked() || traceOverlay_->shapes().empty() ||
      !placeImage(ImageWidth, ImageHeight, rect, placement))
    return;
  painter.save();
  painter.setPen(QPen(kTraceColour, 0));
  traceOverlay_->layer().draw(painter, placement, rect);
  painter.restore();
}

void TIdispf::DrawControlPointMarkers(QPainter& painter) {
  try {
    const ViewLabels labels = view_.paintMarkers(table_, [&painter](const ViewRectangle& box) {
      painter.setPen(QColor(0, 0, 255));
      drawCircle(painter, box);
      painter.setPen(Qt::black);
    });
    const std::array<QLabel*, 4> targets{Label1, Label2, Label3, Label4};
    for (std::size_t i = 0; i < targets.size(); ++i) targets[i]->setText(labels[i]);
  } catch (const ConversionError& e) {
    reportMarkerError(errorText(e));
  }
}

void TIdispf::reportMarkerError(const QString& message) {
  // Painting must not open a box (it would paint again underneath it): the
  // error is shown once the paint is over, and not again for later paints of
  // the same table.
  if (markerErrorShown_) return;
  markerErrorShown_ = true;
  QMetaObject::invokeMethod(
      this, [this, message] { showMessage(MessageKind::Error, message, this); }, Qt::QueuedConnection);
}

void TIdispf::PaintBox2Paint(QPainter& painter) {
  if (ImageHandle != 0) IKImageOut(painter, ImageHandle, toIKRect(view_.OverviewRect()));
}

// --- mouse and wheel ----------------------------------------------------------

void TIdispf::PaintBox1MouseDown(Qt::MouseButton button, QPoint pos) {
  if (button == Qt::LeftButton) {
    view_.leftPress(pos.x(), pos.y());
    dragSnapshot_ = frame_.copy();
  } else if (button == Qt::RightButton) {
    const bool picked = reportErrors(
        [&] {
          const CalibrationView::Pick pick = view_.rightPress(pos.x(), pos.y(), table_);
          showEntry(pick.fields, pick.showDialog);
        },
        this);
    // The error box may have swallowed the release; the view must not stay busy.
    if (!picked && !(QGuiApplication::mouseButtons() & Qt::RightButton))
      view_.release(MouseButton::Right, pos.x(), pos.y());
  }
}

void TIdispf::PaintBox1MouseMove(QPoint pos) {
  const std::optional<DragOffset> offset = view_.mouseMove(pos.x(), pos.y());
  if (!offset || !dragSnapshot_) return;
  {
    QPainter painter(&frame_);
    painter.drawPixmap(offset->dx, offset->dy, *dragSnapshot_);
  }
  PaintBox1->update();
}

void TIdispf::PaintBox1MouseUp(Qt::MouseButton button, QPoint pos) {
  if (view_.release(buttonOf(button), pos.x(), pos.y())) {
    dragSnapshot_.reset();
    repaintView();
  }
  if (button == Qt::RightButton && PaintBox1->rect().contains(pos))
    PopupMenu1->popup(PaintBox1->mapToGlobal(pos));
}

void TIdispf::FormMouseWheelUp() {
  if (view_.wheelNotch(ZoomDirection::In)) repaintView();
}

void TIdispf::FormMouseWheelDown() {
  if (view_.wheelNotch(ZoomDirection::Out)) repaintView();
}

bool TIdispf::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SG1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      deleteSelectedPoint();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SG1DblClick();
      return true;
    }
  }
  if (watched == PaintBox1 && event->type() == QEvent::Leave && !hovered_.isEmpty()) {
    // The pointer is over no entity any more.
    hovered_.clear();
    showTraceInfo();
  }
  if (watched == PaintBox1 && event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    if (move->buttons() != Qt::NoButton) return false;
    // The view itself acts only while a button is held.
    hoverTrace(move->position().toPoint());
    return true;
  }
  if (event->type() != QEvent::Wheel) return QWidget::eventFilter(watched, event);
  const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
  if (delta == 0) return false;
  // Fine-grained wheels send fractions of a notch: zoom at each whole one.
  if ((delta > 0) != (wheelRemainder_ > 0)) wheelRemainder_ = 0;
  wheelRemainder_ += delta;
  for (; wheelRemainder_ >= kWheelNotch; wheelRemainder_ -= kWheelNotch) FormMouseWheelUp();
  for (; wheelRemainder_ <= -kWheelNotch; wheelRemainder_ += kWheelNotch) FormMouseWheelDown();
  return true;
}

// --- table ------------------------------------------------------------------

void TIdispf::SG1SelectCell(int row, int) {
  if (row >= 1) table_.selectCell(row);
}

void TIdispf::SG1DblClick() {
  reportErrors(
      [this] {
        const std::int32_t row = table_.SelectedRow();
        const auto [ix, iy] = table_.pointPosition(row);
        const std::optional<ViewRectangle> box = view_.BringPointIntoView(ix, iy);
        repaintView();
        showEntry(table_.entryForRow(row), true);
        if (box) DrawPointHighlight(*box);
      },
      this);
}

// The grid shows the table also when the operation failed half-way (a point
// taken before the settings write failed).
std::optional<std::int32_t> TIdispf::registerPoint(const EntryFields& fields) {
  std::optional<std::int32_t> row;
  rememberTable();
  try {
    IniFile ini(settingsPath_);
    row = table_.Register(ini, image_, fields);
    if (!row) undo_.pop_back();
  } catch (...) {
    syncGrid();
    repaintView();
    throw;
  }
  syncGrid();
  repaintView();
  return row;
}

void TIdispf::deletePoint(std::int32_t row) {
  rememberTable();
  try {
    IniFile ini(settingsPath_);
    if (!table_.deleteRow(ini, image_, row)) undo_.pop_back();
  } catch (...) {
    syncGrid();
    repaintView();
    throw;
  }
  syncGrid();
  repaintView();
}

// --- commands -----------------------------------------------------------------

void TIdispf::N1Click() { resetViewRect(); }

void TIdispf::N2Click() { repaintView(); }

void TIdispf::N3Click() {
  if (entryDialog_ != nullptr) entryDialog_->showInFront();
}

void TIdispf::Button1Click() { StatusBar1->showMessage(tr(kBasePointPrompt)); }

void TIdispf::Button2Click() {
  reportErrors(
      [this] {
        const TransformKind kind = chosenTransform();
        if (kind != TransformKind::Bilinear) {
          computeTransform(kind);
          return;
        }
        // The bilinear form through the first four enabled points: the
        // switched-off ones are left out of the solve and checked after it.
        std::vector<PointRowText> rows;
        std::vector<std::int32_t> rowOf;
        for (std::int32_t r = 1; r <= table_.PointCount(); ++r) {
          if (!table_.isEnabled(r)) continue;
          rows.push_back({table_.cell(r, Column::No), table_.cell(r, Column::IX), table_.cell(r, Column::IY),
                          table_.cell(r, Column::WX), table_.cell(r, Column::WY)});
          rowOf.push_back(r);
        }
        const CorrectionResult result = computeCorrection(rows);
        if (result.status != SolveCode::Solved) {
          // Coefficients of an earlier solve would not fit these points: keep
          // everything as it is and say why.
          showMessage(MessageKind::Information, tr(kCannotSolve), this);
          return;
        }
        applyTransform({TransformKind::Bilinear, result.coefficients});
        for (std::size_t i = 0; i < result.residuals.size(); ++i) {
          if (!result.residuals[i]) continue;
          const std::int32_t row = rowOf[i];
          table_.setCell(row, Column::Error, result.residuals[i]->residual);
          table_.setCell(row, Column::XX, result.residuals[i]->xx);
          table_.setCell(row, Column::YY, result.residuals[i]->yy);
        }
        const Correction correction = Correction::of(*transform_);
        for (std::int32_t r = 1; r <= table_.PointCount(); ++r) {
          if (table_.isEnabled(r)) continue;
          const PointResidual residual = pointResidual(
              correction, {table_.cell(r, Column::No), table_.cell(r, Column::IX), table_.cell(r, Column::IY),
                           table_.cell(r, Column::WX), table_.cell(r, Column::WY)});
          table_.setCell(r, Column::Error, residual.residual);
          table_.setCell(r, Column::XX, residual.xx);
          table_.setCell(r, Column::YY, residual.yy);
        }
        syncGrid();
        showRms(evaluateTransform(*transform_, table_.controlPoints()));
      },
      this);
}

void TIdispf::Button3Click() {
  rememberTable();
  table_.clearAll();
  syncGrid();
  repaintView();
}

// --- closing ------------------------------------------------------------------

bool TIdispf::FormClose() {
  return reportErrors(
      [this] {
        CoefficientTexts texts;
        const std::array<QLineEdit*, 8> edits = coefficientEdits();
        for (std::size_t i = 0; i < edits.size(); ++i) texts[i] = edits[i]->text();
        storeCalibrationSettings(settingsPath_, image_, table_, texts);
        if (transform_) {
          IniFile ini(settingsPath_);
          writeTransform(ini, image_, *transform_);
        }
        if (tickCorrectionSwitch_) tickCorrectionSwitch_();
        undo_.clear();
        if (entryDialog_ != nullptr) entryDialog_->hide();
      },
      this);
}

void TIdispf::closeEvent(QCloseEvent* event) {
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace rl
