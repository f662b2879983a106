#pragma once
// Which layer modes a conversion can draw: by colour needs the scan's
// colours, which the trace does not read yet; a conversion asked for them
// is refused before its file is begun, as the command line refuses the word.
#include "fault/fault.h"
#include "record/reading_options.h"

namespace rl {

bool layersAvailable(LayerMode mode);

// "layers by colour need the scan's colours, which the trace does not read;
// choose pen or none", for people in Japanese; of kind Usage.
class LayersUnavailableError : public Fault {
 public:
  LayersUnavailableError();
};

}  // namespace rl
