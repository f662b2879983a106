#include "widgets/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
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

}  // namespace

QFileDialog* makeOpenImageDialog(QWidget* parent) {
  return makeDialog(parent, QFileDialog::AcceptOpen,
                    {{"BMP files (*.bmp)", "*.bmp"},
                     {"GIF files (*.gif)", "*.gif"},
                     {"PNG files (*.png)", "*.png"},
                     {"TIFF files (*.tif)", "*.tif"},
                     {"Alls files (*.*)", "*"}},
                    3);
}

QFileDialog* makeSaveDxfDialog(QWidget* parent) {
  return makeDialog(parent, QFileDialog::AcceptSave,
                    {{"DXF files (*.dxf)", "*.dxf"}, {"Alls files (*.*)", "*"}}, 0);
}

QFileDialog* makeOpenPointsDialog(QWidget* parent) {
  return makeDialog(parent, QFileDialog::AcceptOpen,
                    {{"Points (*.csv *.points)", "*.csv *.points"}, {"Alls files (*.*)", "*"}}, 0);
}

QFileDialog* makeSavePointsDialog(QWidget* parent) {
  return makeDialog(parent, QFileDialog::AcceptSave,
                    {{"CSV files (*.csv)", "*.csv"}, {"GIS points (*.points)", "*.points"}}, 0);
}

std::optional<QString> runFileDialog(QFileDialog* dialog) {
  std::optional<QString> chosen;
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
    chosen = dialog->selectedFiles().constFirst();
  dialog->deleteLater();
  return chosen;
}

}  // namespace rl
