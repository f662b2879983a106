#pragma once
// The browse dialogs. Their filters match file names without regard to case,
// as users of scans from Windows machines expect (plan.png under "*.PNG").
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace rl {

// The dialogs, configured but not shown (tests look inside them). Each opens
// in the folder of the file named (the current image, the proposed DXF),
// where that folder exists; the save dialog fills in the proposed name.
QFileDialog* makeOpenImageDialog(QWidget* parent, const QString& image = QString());
QFileDialog* makeSaveDxfDialog(QWidget* parent, const QString& proposed = QString());
// Control points: CSV or a GIS georeferencer's .points file, beside image.
QFileDialog* makeOpenPointsDialog(QWidget* parent, const QString& image = QString());
QFileDialog* makeSavePointsDialog(QWidget* parent, const QString& image = QString());

// Shows the dialog; the chosen name, or nullopt when cancelled.
std::optional<QString> runFileDialog(QFileDialog* dialog);

}  // namespace rl
