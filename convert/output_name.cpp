#include "convert/output_name.h"

#include "settings/file_names.h"

namespace rl {

QString DxfOutputName(const QString& dxfName) { return ChangeFileExt(dxfName, QStringLiteral(".dxf")); }

}  // namespace rl
