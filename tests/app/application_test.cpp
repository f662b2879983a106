// An error raised by a handler that reaches the event loop is shown in the
// error box, and the program goes on.
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "app/application.h"
#include "app/message_box.h"

namespace {

class Throwing : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("'abc' is not a valid integer value");
    return QObject::event(e);
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void errorsReachingTheLoopAreShownAndTheProgramGoesOn() {
    QStringList shown;
    rl::SetMessageHandler([&](rl::MessageKind kind, const QString& title, const QString& text) {
      shown << QStringLiteral("%1|%2|%3").arg(int(kind)).arg(title, text);
      return QMessageBox::Ok;
    });
    Throwing target;
    QEvent event(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&target, &event));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    const QString expected = QStringLiteral("%1|Rastline2|'abc' is not a valid integer value")
                                 .arg(int(rl::MessageKind::Error));
    QCOMPARE(shown, QStringList({expected, expected}));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Rastline2"));
    rl::SetMessageHandler({});
  }
};

int main(int argc, char** argv) {
  rl::RastlineApplication app(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "application_test.moc"
