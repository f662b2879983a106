#include "widgets/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <initializer_list>

namespace rl {
namespace {

// A filter as the dialog lists it, and the file names it stands for.
struct Filter {
  const char* shown;
  const char* pattern;
};

QFileDialog* makeDialog(QWidget* parent, QFileDialog::AcceptMode mode, std::initializer_list<Filter> filters,
                        int selected) {
  auto* dialog = new QFileDialog(parent);
  // Qt's own dialog, so that the filters below behave the same on every desktop.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The save dialog asks nothing about an existing file; the run replaces it.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  // Each filter is "<shown> (<pattern>)"; the dialog lists only <shown>. So
  // "*.*" can show while "*" matches, names without a period included, as
  // "*.*" does on Windows.
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  QStringList names;
  for (const Filter& f : filters)
    names << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(f.shown), QString::fromUtf8(f.pattern));
  dialog->setNameFilters(names);
  dialog->selectNameFilter(names.at(selected));
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  return dialog;
}

// Opens the dialog in the folder of file, when there is one.
QFileDialog* besideFile(QFileDialog* dialog, const QString& file) {
  if (file.isEmpty()) return dialog;
  const QFileInfo info(file);
  if (info.absoluteDir().exists()) dialog->setDirectory(info.absolutePath());
  return dialog;
}

}  // namespace

QFileDialog* makeOpenImageDialog(QWidget* parent, const QString& image) {
  // "*.tif" also lists ".tiff" files, as it did on Windows.
  return besideFile(makeDialog(parent, QFileDialog::AcceptOpen,
                               {{"BMP files (*.bmp)", "*.bmp"},
                                {"GIF files (*.gif)", "*.gif"},
                                {"PNG files (*.png)", "*.png"},
                                {"TIFF files (*.tif)", "*.tif *.tiff"},
                                {"Alls files (*.*)", "*"}},
                               3),
                    image);
}

QFileDialog* makeSaveDxfDialog(QWidget* parent, const QString& proposed) {
  QFileDialog* dialog = besideFile(makeDialog(parent, QFileDialog::AcceptSave,
                                              {{"DXF files (*.dxf)", "*.dxf"}, {"Alls files (*.*)", "*"}}, 0),
                                   proposed);
  if (!proposed.isEmpty()) dialog->selectFile(QFileInfo(proposed).fileName());
  return dialog;
}

QFileDialog* makeOpenPointsDialog(QWidget* parent, const QString& image) {
  return besideFile(makeDialog(parent, QFileDialog::AcceptOpen,
                               {{"Points (*.csv *.points)", "*.csv *.points"}, {"Alls files (*.*)", "*"}}, 0),
                    image);
}

QFileDialog* makeSavePointsDialog(QWidget* parent, const QString& image) {
  return besideFile(makeDialog(parent, QFileDialog::AcceptSave,
                               {{"CSV files (*.csv)", "*.csv"}, {"GIS points (*.points)", "*.points"}}, 0),
                    image);
}

std::optional<QString> runFileDialog(QFileDialog* dialog) {
  std::optional<QString> chosen;
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
    chosen = dialog->selectedFiles().constFirst();
  dialog->deleteLater();
  return chosen;
}

}  // namespace rl
