#pragma once
// The look and feel of a string grid on a QTableWidget, for the control-point
// table. Table row 0 is the fixed header row: it stays in the model, so "row r"
// means the same to the model and to the table, but it is hidden and its texts
// are shown by the horizontal header, which also lets the user resize columns.
// Column 0 is the fixed number column: drawn like the header and not
// selectable, so a click on it leaves the selection where it was. Cells are
// never edited in place; a selection is always a whole row. A cell too narrow
// for its text shows the whole text as its tooltip.
#include <QTableWidget>
#include <functional>

namespace rl {

class GridWidget : public QTableWidget {
 public:
  GridWidget(int columns, QWidget* parent = nullptr);

  // Any double click in the grid: cells, the number column or the header.
  std::function<void()> onDblClick;

  // Sets the text of a cell, creating the item on first use. Setting row 0
  // also sets the header caption of that column.
  void setCell(int row, int column, const QString& text);
  // The text of a cell; empty when the item was never created.
  QString cell(int row, int column) const;
  // Changes the number of rows; row 0 stays hidden as the header row.
  void setRows(int rows);

 protected:
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace rl
