#include "dxf/dxf_drawing.h"

namespace rl {

void DxfDrawing::add(const Entity& entity) {
  file_.write(layer_, entity);
  ++entities_;
}

void DxfDrawing::addText(const TextEntity& text) {
  file_.writeText(layer_, text);
  ++entities_;
  ++texts_;
}

}  // namespace rl
