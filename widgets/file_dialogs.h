#pragma once
// The browse dialogs. Their filters match file names without regard to case,
// as users of scans from Windows machines expect (plan.png under "*.PNG").
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace rl {

// The dialogs, configured but not shown (tests look inside them).
QFileDialog* makeOpenImageDialog(QWidget* parent);
QFileDialog* makeSaveDxfDialog(QWidget* parent);
// Control points: CSV or a GIS georeferencer's .points file.
QFileDialog* makeOpenPointsDialog(QWidget* parent);
QFileDialog* makeSavePointsDialog(QWidget* parent);

// Shows the dialog; the chosen name, or nullopt when cancelled.
std::optional<QString> runFileDialog(QFileDialog* dialog);

}  // namespace rl
