/*
 * Draws the test plan and replays a user's mouse and keyboard input on the calibration windows.
 * Marks() supplies the crosses drawn here and the positions and texts entered later. To enter a
 * point, viewPositionOf turns its pixel into a view position, then rightClick, chooseAddNewPoint
 * and typeWorld follow in that order.
 */
#include "tests/journey/journey_scene.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cmath>

#include "app/run/app_state.h"
#include "calibration/view_mapping.h"
#include "calibration/window/PaintBoxWidget.h"

namespace journey {

const std::array<Mark, 5>& Marks() {
  static const std::array<Mark, 5> marks{{
      {{40, 40}, "120", "1980"},
      {{320, 40}, "260", "1980"},
      {{40, 250}, "120", "1875"},
      {{320, 250}, "260", "1875"},
      {{200, 150}, "203", "1929"},
  }};
  return marks;
}

QImage drawScan() {
  QImage scan(400, 300, QImage::Format_RGB32);
  scan.fill(Qt::white);
  const QRgb ink = qRgb(0, 0, 0);
  for (const Mark& m : Marks())
    for (int d = -3; d <= 3; ++d) {
      scan.setPixel(m.pixel.x() + d, m.pixel.y(), ink);
      scan.setPixel(m.pixel.x(), m.pixel.y() + d, ink);
    }
  for (int x = 80; x <= 239; ++x) {
    scan.setPixel(x, 100, ink);
    scan.setPixel(x, 200, ink);
  }
  for (int y = 101; y <= 199; ++y) {
    scan.setPixel(80, y, ink);
    scan.setPixel(239, y, ink);
  }
  return scan;
}

QPoint viewPositionOf(const rl::TIdispf& calibration, QPoint p) {
  const rl::ViewRectangle& rect = calibration.View().ViewRect();
  const rl::ViewMapping mapping = rl::UpdateViewMapping(rect, rl::ImageWidth, rl::ImageHeight);
  const rl::RealPoint v = rl::ImageToView(mapping, rect, p.x(), p.y());
  // Rounds to the nearest pixel; a bare cast would cut toward zero.
  return {static_cast<int>(std::nearbyint(v.x)), static_cast<int>(std::nearbyint(v.y))};
}

void rightClick(rl::TIdispf& calibration, QPoint v) {
  QTest::mousePress(calibration.PaintBox1, Qt::RightButton, {}, v);
  QTest::mouseRelease(calibration.PaintBox1, Qt::RightButton, {}, v);
}

void chooseAddNewPoint(rl::TIdispf& calibration) {
  QMenu* menu = calibration.PopupMenu1;
  // A menu action is no widget, so the click goes to the menu at the action's place.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(calibration.N3).center());
}

void typeWorld(rl::TInputF& entry, const QString& x, const QString& y) {
  // keyClicks adds to the text already there, so each field is emptied first.
  entry.eOutX->clear();
  QTest::keyClicks(entry.eOutX, x);
  entry.eOutY->clear();
  QTest::keyClicks(entry.eOutY, y);
}

}  // namespace journey
