#include "calibration/window/GridWidget.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace rl {

GridWidget::GridWidget(int columns, QWidget* parent) : QTableWidget(parent) {
  setColumnCount(columns);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(true);
  setShowGrid(true);
  setWordWrap(false);
  verticalHeader()->hide();
  // Lets rows and columns become narrower than the style's own minimum.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  // The header is a widget of its own, so its double clicks do not reach mouseDoubleClickEvent and
  // are forwarded here.
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int) {
    if (onDblClick) onDblClick();
  });
}

void GridWidget::setCell(int row, int column, const QString& text) {
  // A row the grid does not have yet takes no item (the grid would not own
  // it); row 0's text still becomes the column's caption.
  if (row < rowCount()) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
      cell = new QTableWidgetItem;
      if (row == 0 || column == 0) {
        // These flags replace the item's defaults, so leaving out ItemIsSelectable keeps fixed
        // cells out of a row selection.
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(palette().button());
      } else {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      setItem(row, column, cell);
    }
    cell->setText(text);
  }
  if (row == 0) {
    QTableWidgetItem* caption = horizontalHeaderItem(column);
    if (caption == nullptr) {
      caption = new QTableWidgetItem;
      setHorizontalHeaderItem(column, caption);
    }
    caption->setText(text);
  }
}

QString GridWidget::cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell != nullptr ? cell->text() : QString();
}

void GridWidget::setRows(int rows) {
  setRowCount(rows);
  // Hidden again on each call, because a row 0 created after the count was 0 would start out
  // visible.
  if (rows > 0) setRowHidden(0, true);
}

bool GridWidget::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString text = index.data().toString();
  const QRect cell = visualRect(index);
  // The item view keeps a focus margin and a pixel on each side of the text.
  const int room = cell.width() - 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  if (index.isValid() && fontMetrics().horizontalAdvance(text) > room)
    QToolTip::showText(help->globalPos(), text, viewport(), cell);
  else
    QToolTip::hideText();
  return true;
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
  // The number column is fixed: pressing it selects nothing.
  if (indexAt(event->position().toPoint()).column() == 0) {
    // Skipping the base class also skips its cellPressed signal; the focus is still taken so that
    // keys reach the grid.
    setFocus(Qt::MouseFocusReason);
    return;
  }
  QTableWidget::mousePressEvent(event);
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt handles the event first, so the callback runs after any selection change it causes.
  QTableWidget::mouseDoubleClickEvent(event);
  if (onDblClick) onDblClick();
}

}  // namespace rl
