// The calibration window's controls at their design places, and their wiring.
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "calibration/window/CoefficientEdit.h"
#include "calibration/window/GridWidget.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/PaintBoxWidget.h"
#include "calibration/window/ui_form.h"
#include "widgets/app_font.h"

namespace rl {

void TIdispf::createControls() {
  setWindowTitle(QStringLiteral("Idispf"));
  setFont(windowFont());
  // Grown by a row below the original controls for the reading controls.
  setFixedSize(1018, 649);
  move(300, 127);

  Panel1 = Place(new QFrame(this), 8, 8, 585, 585);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PaintBox1 = Place(new PaintBoxWidget(Panel1), 8, 8, 569, 569);
  PaintBox1->setToolTip(moveHint());
  PaintBox1->onPaint = [this](QPainter& p) { PaintBox1Paint(p); };
  PaintBox1->onMouseDown = [this](Qt::MouseButton b, QPoint pos) { PaintBox1MouseDown(b, pos); };
  PaintBox1->onMouseMove = [this](QPoint pos) { PaintBox1MouseMove(pos); };
  PaintBox1->onMouseUp = [this](Qt::MouseButton b, QPoint pos) { PaintBox1MouseUp(b, pos); };

  // The point columns and the check column (有効).
  SG1 = Place(new GridWidget(kColumnCount + 1, this), 600, 8, 409, 425);
  SG1->horizontalHeader()->setDefaultSectionSize(32);
  SG1->verticalHeader()->setDefaultSectionSize(16);
  SG1->horizontalHeader()->setFixedHeight(17);
  SG1->onDblClick = [this] { SG1DblClick(); };

  Panel2 = Place(new QFrame(this), 600, 440, 153, 153);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PaintBox2 = Place(new PaintBoxWidget(Panel2), 1, 1, 151, 151);
  PaintBox2->onPaint = [this](QPainter& p) { PaintBox2Paint(p); };

  Button1 = Place(new QPushButton(tr("基点設定"), this), 768, 464, 75, 25);
  Button2 = Place(new QPushButton(tr("計　算"), this), 848, 464, 75, 25);
  Button3 = Place(new QPushButton(tr("すべてクリア"), this), 936, 464, 75, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

  const std::array<QLineEdit**, 8> edits{&eA, &eB, &eC, &eD, &eE, &eF, &eG, &eH};
  for (int i = 0; i < 8; ++i) {
    *edits[i] = Place(new CoefficientEdit(this), 768 + 64 * (i % 4), i < 4 ? 496 : 528, 49, 20);
    (*edits[i])->setObjectName(QStringLiteral("e") + QChar('A' + i));
  }

  Label1 = Place(new QLabel(QStringLiteral("Label1"), this), 768, 560, 60, 13);
  Label2 = Place(new QLabel(QStringLiteral("Label2"), this), 768, 576, 60, 13);
  Label3 = Place(new QLabel(QStringLiteral("Label3"), this), 832, 560, 60, 13);
  Label4 = Place(new QLabel(QStringLiteral("Label4"), this), 832, 576, 60, 13);

  StatusBar1 = Place(new QStatusBar(this), 0, height() - 19, width(), 19);
  StatusBar1->setSizeGripEnabled(false);

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(tr("全体図面"));
  N2 = PopupMenu1->addAction(tr("再描画"));
  N3 = PopupMenu1->addAction(tr("新点追加"));
  N4 = PopupMenu1->addAction(tr("閉じる"));
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });

  // The wheel zooms whichever control it reaches; the grid does not scroll.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>())
    if (!child->isWindow()) child->installEventFilter(this);
}

}  // namespace rl
