// The program's application object speaks Japanese in Qt's own texts (the
// file dialogs), while the delete question keeps its title and buttons.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/application.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"

class QtTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void fileDialogsSpeakJapanese() {
    QFileDialog* dialog = rl::makeOpenImageDialog(nullptr);
    dialog->show();
    auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* types = dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(lookIn && types && buttons);
    QCOMPARE(lookIn->text(), QStringLiteral("アドレス:"));
    QVERIFY2(!types->text().contains(QStringLiteral("Files of type")), qPrintable(types->text()));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    delete dialog;
  }

  void deleteQuestionKeepsItsTitleAndButtons() {
    QString title;
    QStringList words;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) words << b->text();
      box->button(QMessageBox::No)->click();
    });
    QCOMPARE(rl::showMessage(rl::MessageKind::Question, QStringLiteral("本当に削除しますか？")),
             QMessageBox::No);
    QCOMPARE(title, QStringLiteral("Confirm"));
    words.sort();
    QCOMPARE(words, (QStringList{"&No", "&Yes"}));
  }
};

int main(int argc, char** argv) {
  rl::RastlineApplication app(argc, argv);
  QtTextsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "qt_texts_test.moc"
