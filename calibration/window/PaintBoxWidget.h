#pragma once
// A bare drawing surface for the calibration window's image view and overview.
// It keeps no state of its own: painting and the mouse go to the owner's
// handlers, with positions in the box's own pixels.
#include <QPoint>
#include <QWidget>
#include <functional>

class QPainter;

namespace rl {

class PaintBoxWidget : public QWidget {
 public:
  explicit PaintBoxWidget(QWidget* parent = nullptr);

  std::function<void(QPainter&)> onPaint;
  std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
  // Only while a button is held: the box does not track the bare mouse.
  std::function<void(QPoint)> onMouseMove;
  std::function<void(Qt::MouseButton, QPoint)> onMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace rl
