#pragma once
// The name a DXF file is written under.
#include <QString>

namespace rl {

// dxfName with its extension replaced by ".dxf".
QString dxfOutputName(const QString& dxfName);

}  // namespace rl
