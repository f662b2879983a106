// The calibration window's transforms and points: the 変換式 choice, the RMS
// below the table, the check column, the points files and the table's keys.
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include "app/run/app_state.h"
#include "calibration/correction_solve.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/InpuU.h"
#include "calibration/window/ui_form.h"
#include "dxf/fixed_format.h"
#include "record/choices.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/ui_language.h"

namespace rl {
namespace {

// The kinds 計　算 fits, the list's items in this order: every kind but none.
constexpr int kFittedKinds = static_cast<int>(TransformKind::None);

// Column 5 onwards as computeCorrection writes them, for one table row.
PointRowText rowText(const ControlPointTable& t, std::int32_t r) {
  return {t.cell(r, Column::No), t.cell(r, Column::IX), t.cell(r, Column::IY), t.cell(r, Column::WX),
          t.cell(r, Column::WY)};
}

QString coefficientText(double v, TransformKind kind) {
  // p7 and p8 are far below the six decimals of the other forms.
  if (kind == TransformKind::Projective) return QString::number(v, 'g', 9);
  return QString::fromStdString(formatFixed(v, 8, 6));
}

}  // namespace

void TIdispf::createPointControls() {
  TransformLabel = Place(new QLabel(tr("変換式"), this), 768, 444, 38, 13);
  TransformBox = Place(new QComboBox(this), 808, 440, 201, 20);
  for (int k = 0; k < kFittedKinds; ++k)
    TransformBox->addItem(tr(choiceOf(transformChoices(), static_cast<TransformKind>(k)).label));
  RmsLabel = Place(new QLabel(this), 896, 560, 113, 13);
  RmsPixelsLabel = Place(new QLabel(this), 896, 576, 113, 13);

  SG1->setCell(0, kColumnCount, tr("有効"));
  SG1->setColumnWidth(kColumnCount, 32);
  connect(SG1, &QTableWidget::cellPressed, this, [this](int row, int column) {
    if (column == kColumnCount) togglePoint(row);
  });

  PopupMenu2 = new QMenu(this);
  ImportPointsAction = PopupMenu2->addAction(tr("座標読込..."));
  ExportPointsAction = PopupMenu2->addAction(tr("座標書出..."));
  UndoPointAction = PopupMenu2->addAction(tr("元に戻す"));
  UndoPointAction->setShortcut(QKeySequence::Undo);
  UndoPointAction->setShortcutContext(Qt::WindowShortcut);
  addAction(UndoPointAction);
  SG1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1, &QWidget::customContextMenuRequested, this,
          [this](QPoint pos) { PopupMenu2->popup(SG1->viewport()->mapToGlobal(pos)); });
  connect(ImportPointsAction, &QAction::triggered, this, [this] {
    if (const std::optional<QString> path = runFileDialog(makeOpenPointsDialog(this, image_)))
      importPoints(*path);
  });
  connect(ExportPointsAction, &QAction::triggered, this, [this] {
    const std::optional<QString> path = runFileDialog(makeSavePointsDialog(this, image_));
    if (!path) return;
    const bool gis = path->endsWith(QStringLiteral(".points"), Qt::CaseInsensitive);
    exportPoints(*path, gis ? PointFileFormat::GisPoints : PointFileFormat::Csv);
  });
  connect(UndoPointAction, &QAction::triggered, this, [this] { undoPointChange(); });
  // The wheel zooms over these too, as over every other control.
  for (QWidget* w : std::initializer_list<QWidget*>{TransformLabel, TransformBox, RmsLabel, RmsPixelsLabel})
    w->installEventFilter(this);
}

TransformKind TIdispf::chosenTransform() const {
  const int i = TransformBox->currentIndex();
  return i >= 0 && i < kFittedKinds ? static_cast<TransformKind>(i) : TransformKind::Bilinear;
}

void TIdispf::computeTransform(TransformKind kind) {
  const std::vector<ControlPoint> points = table_.controlPoints();
  TransformFit fit;
  try {
    // The image shown is the sheet the map is for: its pole must lie off it.
    std::optional<SheetSize> sheet;
    if (ImageWidth > 0 && ImageHeight > 0) sheet = SheetSize{ImageWidth, ImageHeight};
    fit = fitTransform(kind, points, sheet);
  } catch (const CalibrationError& e) {
    // Nothing changes: the earlier coefficients still go with the table.
    showMessage(MessageKind::Information, errorText(e), this);
    return;
  }
  applyTransform(fit.transform);
  const Correction correction = Correction::of(fit.transform);
  for (std::int32_t r = 1; r <= table_.PointCount(); ++r) {
    const PointResidual residual = pointResidual(correction, rowText(table_, r));
    table_.setCell(r, Column::Error, residual.residual);
    table_.setCell(r, Column::XX, residual.xx);
    table_.setCell(r, Column::YY, residual.yy);
  }
  showRms(fit);
  syncGrid();
}

void TIdispf::applyTransform(const Transform& transform) {
  const std::array<QLineEdit*, 8> edits = coefficientEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    edits[i]->setText(coefficientText(transform.values[i], transform.kind));
    edits[i]->setCursorPosition(0);
  }
  setCorrectionTransform(transform);
  transform_ = transform;
  TransformBox->setCurrentIndex(static_cast<int>(transform.kind));
}

void TIdispf::showRms(const TransformFit& fit) {
  RmsLabel->setText(QStringLiteral("RMS %1").arg(fit.rmsWorld, 0, 'g', 6));
  RmsPixelsLabel->setText(tr("%1 画素").arg(fit.rmsPixels, 0, 'g', 6));
}

void TIdispf::rememberTable() { undo_.push_back({table_, std::nullopt}); }

void TIdispf::rememberCoefficients(DrawingUnit unit) {
  CoefficientState state{{},
                         CorrectionCoefficients,
                         CorrectionProjective,
                         transform_,
                         TransformBox->currentIndex(),
                         RmsLabel->text(),
                         RmsPixelsLabel->text(),
                         unit};
  const std::array<QLineEdit*, 8> edits = coefficientEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) state.texts[i] = edits[i]->text();
  undo_.push_back({table_, std::move(state)});
}

void TIdispf::clearResiduals() {
  for (std::int32_t r = 1; r < table_.rowCount(); ++r)
    for (const Column c : {Column::Error, Column::XX, Column::YY}) table_.setCell(r, c, QString());
  RmsLabel->clear();
  RmsPixelsLabel->clear();
  syncGrid();
}

void TIdispf::togglePoint(std::int32_t row) {
  if (row < 1 || row > table_.PointCount()) return;
  rememberTable();
  table_.setEnabled(row, !table_.isEnabled(row));
  syncGrid();
  reportErrors(
      [this] {
        IniFile ini(settingsPath_);
        writeDisabledPoints(ini, image_, table_.disabledRows());
      },
      this);
}

void TIdispf::deleteSelectedPoint() {
  const std::int32_t row = table_.SelectedRow();
  if (row < 1 || row > table_.PointCount()) return;
  if (showMessage(MessageKind::Question, tr("本当に削除しますか？"), this) != QMessageBox::Yes) return;
  // The entry dialog may show this point: it goes, as after its own 削除.
  if (entryDialog_ != nullptr) {
    entryDialog_->setWindowTitle(QString::number(table_.PointCount()));
    entryDialog_->hide();
  }
  reportErrors([this, row] { deletePoint(row); }, this);
  repaintView();
}

void TIdispf::undoPointChange() {
  if (undo_.empty()) return;
  UndoStep step = std::move(undo_.back());
  undo_.pop_back();
  table_ = std::move(step.table);
  const std::optional<CoefficientState>& before = step.coefficients;
  if (before) {
    const std::array<QLineEdit*, 8> edits = coefficientEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(before->texts[i]);
    CorrectionCoefficients = before->coefficients;
    CorrectionProjective = before->projective;
    transform_ = before->transform;
    TransformBox->setCurrentIndex(before->transformIndex);
    RmsLabel->setText(before->rms);
    RmsPixelsLabel->setText(before->rmsPixels);
  }
  syncGrid();
  repaintView();
  reportErrors(
      [this, &before] {
        IniFile ini(settingsPath_);
        table_.SavePoints(ini, image_);
        if (!before) return;
        writeDrawingUnit(ini, image_, before->unit);
        traceUnit_ = before->unit;
      },
      this);
}

void TIdispf::importPoints(const QString& path) {
  reportErrors(
      [this, &path] {
        const std::vector<ControlPoint> points = readPointsFile(path);
        rememberTable();
        try {
          IniFile ini(settingsPath_);
          table_.replacePoints(ini, image_, points);
        } catch (...) {
          syncGrid();
          throw;
        }
        syncGrid();
        repaintView();
      },
      this);
}

void TIdispf::exportPoints(const QString& path, PointFileFormat format) {
  reportErrors(
      [this, &path, format] {
        const std::vector<ControlPoint> points = table_.controlPoints();
        std::optional<TransformFit> fit;
        if (transform_) fit = evaluateTransform(*transform_, points);
        writePointsFile(path, points, format, fit ? &*fit : nullptr);
      },
      this);
}

}  // namespace rl
