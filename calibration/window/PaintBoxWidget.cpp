/*
 * Forwards paint and mouse events to the handlers the owner has set, ignoring events whose handler
 * is unset.
 */
#include "calibration/window/PaintBoxWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace rl {

PaintBoxWidget::PaintBoxWidget(QWidget* parent) : QWidget(parent) {}

void PaintBoxWidget::paintEvent(QPaintEvent*) {
  if (!onPaint) return;
  // Lives only for this call, so the handler must not keep the reference.
  QPainter painter(this);
  onPaint(painter);
}

void PaintBoxWidget::mousePressEvent(QMouseEvent* event) {
  if (onMouseDown) onMouseDown(event->button(), event->position().toPoint());
}

void PaintBoxWidget::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) onMouseMove(event->position().toPoint());
}

void PaintBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (onMouseUp) onMouseUp(event->button(), event->position().toPoint());
}

}  // namespace rl
