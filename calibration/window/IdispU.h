#pragma once
// The calibration window: the zoomable, draggable image view with its point
// markers, the overview, the control-point table SG1, the coefficient fields
// and the compute button. The window holds no logic of its own: each handler
// maps one Qt event to the view state (CalibrationView) or the table
// (ControlPointTable) and shows what comes back.
//
// Painting happens only in paint events. What the original drew straight onto
// the view (the drag preview, the red highlight of a double-clicked row) is
// kept as overlay state that the next paint draws; an explicit repaint (zoom,
// drag release, "全体図面", "再描画", bringing a point into view) drops it.
//
// Errors a handler raises (a cell or title that is no number, a settings file
// that cannot be written) stop the handler and show one error box.
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calibration/calibration_view.h"
#include "calibration/point_table.h"
#include "calibration/window/trace_overlay.h"
#include "convert/conversion_options.h"
#include "fit/point_file.h"
#include "fit/transform_fit.h"
#include "imaging/kit/stored_image.h"
#include "record/image_record.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QPainter;
class QPushButton;
class QStatusBar;

namespace rl {

class GridWidget;
class PaintBoxWidget;
class TInputF;

class TIdispf : public QWidget {
  Q_OBJECT

 public:
  // imageName: the main window's image name, whose record the window reads
  // at its creation. tickCorrectionSwitch: ticks the main window's switch.
  TIdispf(QString settingsPath, std::function<QString()> imageName,
          std::function<void()> tickCorrectionSwitch, QWidget* parent = nullptr);
  ~TIdispf() override;
  // Whether the main window's switch is on, so that the view names sizes as
  // the conversion writes them; off until told.
  void setCorrectionSwitch(std::function<bool()> isOn) { correctionSwitch_ = std::move(isOn); }

  // The settings button: takes ImageWidth/ImageHeight, resets the view to the
  // whole paint box, shows the window and brings it to the front.
  void openOnImage();
  // ViewRect := (0, 0, PaintBox1 width, PaintBox1 height); repaints.
  void resetViewRect();

  // Another image is chosen: an open window stores what it shows as its close
  // does, and closes; false (the window stays) when that failed and was told.
  bool leaveImage();
  // The one read of an image's record: its points, coefficient texts and
  // transform replace the window's, which starts that image's undo history.
  void readImage(const QString& imageName);

  // The entry dialog announces itself when it is created.
  void setEntryDialog(TInputF* dialog) { entryDialog_ = dialog; }

  const CalibrationView& View() const { return view_; }
  const ControlPointTable& Table() const { return table_; }
  // The table's operations for the entry dialog; each opens the settings file
  // for itself and shows the outcome in SG1, also when it fails half-way.
  std::optional<std::int32_t> registerPoint(const EntryFields& fields);
  void deletePoint(std::int32_t row);

  // Controls, as the form names them.
  QFrame* Panel1;
  PaintBoxWidget* PaintBox1;
  GridWidget* SG1;
  QFrame* Panel2;
  PaintBoxWidget* PaintBox2;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QLineEdit* eA;
  QLineEdit* eB;
  QLineEdit* eC;
  QLineEdit* eD;
  QLineEdit* eE;
  QLineEdit* eF;
  QLineEdit* eG;
  QLineEdit* eH;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QStatusBar* StatusBar1;
  QMenu* PopupMenu1;
  QAction* N1;
  QAction* N2;
  QAction* N3;
  QAction* N4;
  // The reading controls, in a row below the original ones.
  QPushButton* ReadingButton;
  QPushButton* MillimetreButton;
  QCheckBox* InkPreviewBox;
  QAction* InkPreviewAction;
  QCheckBox* TracePreviewBox;
  QAction* TracePreviewAction;
  // In the status bar: that the trace is being computed, or the kind and size
  // of the traced entity under the mouse.
  QLabel* TraceInfoLabel;
  // 変換式: the transform 計算 fits, in TransformKind order.
  QLabel* TransformLabel;
  QComboBox* TransformBox;
  // The last fit's RMS, in world units and in pixels.
  QLabel* RmsLabel;
  QLabel* RmsPixelsLabel;
  // The table's right-click menu: points from and into files, undo.
  QMenu* PopupMenu2;
  QAction* ImportPointsAction;
  QAction* ExportPointsAction;
  QAction* UndoPointAction;

  // Handlers, named after control and event.
  void PaintBox1Paint(QPainter& painter);
  void PaintBox2Paint(QPainter& painter);
  void PaintBox1MouseDown(Qt::MouseButton button, QPoint pos);
  void PaintBox1MouseMove(QPoint pos);
  void PaintBox1MouseUp(Qt::MouseButton button, QPoint pos);
  void FormMouseWheelUp();
  void FormMouseWheelDown();
  void SG1SelectCell(int row, int column);
  void SG1DblClick();
  void N1Click();
  void N2Click();
  void N3Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  // 読取設定: the reading options of the image, stored at once.
  void readingButtonClick();
  // The table's keys: Delete removes the selected point after the question of
  // 削除, Enter opens it in the entry dialog, Ctrl+Z undoes the last change of
  // the points or the coefficients (a point added, registered, deleted,
  // switched off or on, imported; すべてクリア; ミリ単位) since the window was
  // opened.
  void deleteSelectedPoint();
  void undoPointChange();
  // The check column: the point is fitted or only checked.
  void togglePoint(std::int32_t row);
  // The points of a file replace the table's (saved at once); the table's
  // points into a file, with the last fit's residuals in a .points file.
  void importPoints(const QString& path);
  void exportPoints(const QString& path, PointFileFormat format);
  TransformKind chosenTransform() const;
  // ミリ単位: coefficients from the image's resolution that give millimetres,
  // the correction switch ticked and the drawing unit set to mm.
  void millimetreButtonClick();
  // インク表示: the view shows what the reading options make ink.
  void showInkPreview(bool on);
  // トレース表示: the view draws the centre-line trace of the reading options
  // over the scan, computed off the UI thread (again after every change of
  // the options).
  void showTracePreview(bool on);
  const TraceOverlay& traceOverlay() const { return *traceOverlay_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createReadingControls();
  void createPointControls();
  // Before each step of the undo history: the table as it is; before a step
  // that sets the coefficients (ミリ単位), also the coefficients, the
  // transform, the RMS and the drawing unit.
  void rememberTable();
  void rememberCoefficients(DrawingUnit unit);
  // The coefficients changed without a fit: the residuals and the RMS no
  // longer describe them.
  void clearResiduals();
  // Every way a transform is made here (計　算, the other fits, ミリ単位)
  // ends in this one: the fields eA..eH show its values, the conversion's
  // globals take it, it becomes the window's transform and the 変換式 choice.
  void applyTransform(const Transform& transform);
  // Fits the chosen transform other than the bilinear one and shows it.
  void computeTransform(TransformKind kind);
  void showRms(const TransformFit& fit);
  ReadingOptions storedReadingOptions() const;
  void FormCreate();
  // The ink preview and the trace off: what they showed was of an image left
  // or loaded anew.
  void endPreviews();
  // Saves points and coefficient texts, ticks the switch, hides the dialog;
  // false when the settings could not be written (the window stays open).
  bool FormClose();

  std::array<QLineEdit*, 8> coefficientEdits() const;
  // Shows the table model in SG1.
  void syncGrid();
  // An explicit repaint of the view: drops the highlight and redraws.
  void repaintView();
  void DrawPointHighlight(const ViewRectangle& box);
  void showEntry(const EntryFields& fields, bool show);
  // Draws the view (image, trace, markers, highlight) into frame_.
  void renderFrame();
  void DrawTrace(QPainter& painter);
  void DrawControlPointMarkers(QPainter& painter);
  void reportMarkerError(const QString& message);
  void traceChanged();
  // The mouse over the view without a button: names the traced entity under it.
  void hoverTrace(QPoint pos);
  // The correction as the conversion would map the sheet, as the hover read-out and the overlay's
  // layer names use it; unset: none (pixels).
  std::optional<Correction> currentCorrection() const;
  void showTraceInfo();

  QString settingsPath_;
  std::function<QString()> imageName_;
  // The image whose points, coefficient texts and transform the window shows;
  // every settings access of the window goes to its sections.
  QString image_;
  std::function<void()> tickCorrectionSwitch_;
  std::function<bool()> correctionSwitch_;
  TInputF* entryDialog_ = nullptr;

  CalibrationView view_;
  ControlPointTable table_;

  // What the view shows; a drag draws its snapshot onto it, as onto a screen.
  QPixmap frame_;
  // The view's pixels at the left press, until the left release.
  std::optional<QPixmap> dragSnapshot_;
  std::optional<ViewRectangle> highlight_;
  // A failing marker conversion is reported once, not at every paint.
  bool markerErrorShown_ = false;
  // What the reading options make ink, shown instead of the image.
  std::unique_ptr<StoredImage> inkPicture_;
  TraceOverlay* traceOverlay_ = nullptr;
  // The drawing unit the hover names world sizes in, as last stored.
  DrawingUnit traceUnit_ = DrawingUnit::None;
  QString hovered_;
  // What a step of the undo history brings back.
  struct CoefficientState {
    CoefficientTexts texts;
    Coefficients coefficients;
    std::optional<ProjectiveParameters> projective;
    std::optional<Transform> transform;
    int transformIndex = 0;
    QString rms;
    QString rmsPixels;
    DrawingUnit unit = DrawingUnit::None;
  };
  struct UndoStep {
    ControlPointTable table;
    // Only for a step that set the coefficients: undoing a point's change
    // leaves a later fit alone.
    std::optional<CoefficientState> coefficients;
  };
  // The states before each step, the latest last.
  std::vector<UndoStep> undo_;
  // The window's one current transform: the last one made here, stored at
  // the close; none made yet for this image when unset.
  std::optional<Transform> transform_;
  // Wheel movement short of a whole notch (high-resolution wheels).
  int wheelRemainder_ = 0;
};

extern TIdispf* Idispf;

}  // namespace rl
