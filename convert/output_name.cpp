/*
 * Derives the DXF file name through changeFileExt, leaving dxfName itself unchanged.
 */
#include "convert/output_name.h"

#include "settings/file_names.h"

namespace rl {

QString dxfOutputName(const QString& dxfName) { return changeFileExt(dxfName, QStringLiteral(".dxf")); }

}  // namespace rl
