#include "convert/layer_support.h"

namespace rl {

bool layersAvailable(LayerMode mode) { return mode == LayerMode::None || mode == LayerMode::Pen; }

LayersUnavailableError::LayersUnavailableError()
    : Fault(FaultKind::Usage,
            "layers by colour need the scan's colours, which the trace does not read; choose pen or none",
            "色別の画層にはスキャンの色が必要ですが、まだ読み取れません。線幅別かなしを選んでください") {}

}  // namespace rl
