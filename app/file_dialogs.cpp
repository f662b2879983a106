/*
 * Builds the open and save dialogs on the heap for RunFileDialog, which shows one modally and then
 * disposes of it, so each dialog serves for one question.
 */
#include "app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace rl {
namespace {

QFileDialog* MakeDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters,
                        int selected) {
  auto* dialog = new QFileDialog(parent);
  // Qt's own dialog, so that the filters below behave the same on every desktop.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  // The save dialog asks nothing about an existing file; the run replaces it.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setNameFilters(filters);
  // The parameter selected counts from 0 and must be an index into filters.
  dialog->selectNameFilter(filters.at(selected));
  // Name filters then ignore case, so *.tif also lists SCAN.TIF.
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  return dialog;
}

}  // namespace

// Index 3 preselects TIFF: BMP is 0, GIF 1, PNG 2.
QFileDialog* MakeOpenImageDialog(QWidget* parent) {
  return MakeDialog(parent, QFileDialog::AcceptOpen,
                    {QStringLiteral("BMP files (*.bmp)"), QStringLiteral("GIF files (*.gif)"),
                     QStringLiteral("PNG files (*.png)"), QStringLiteral("TIFF files (*.tif)"),
                     QStringLiteral("Alls files (*.*)")},
                    3);
}

QFileDialog* MakeSaveDxfDialog(QWidget* parent) {
  return MakeDialog(parent, QFileDialog::AcceptSave,
                    {QStringLiteral("DXF files (*.dxf)"), QStringLiteral("Alls files (*.*)")}, 0);
}

std::optional<QString> RunFileDialog(QFileDialog* dialog) {
  std::optional<QString> chosen;
  // Cancelling, or accepting with nothing selected, gives nullopt.
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
    chosen = dialog->selectedFiles().constFirst();
  // The name in chosen is a copy, so it outlives the dialog.
  dialog->deleteLater();
  return chosen;
}

}  // namespace rl
