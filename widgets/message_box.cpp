#include "widgets/message_box.h"

#include <QApplication>
#include <QPushButton>
#include <exception>

#include "fault/fault.h"
#include "widgets/ui_language.h"

namespace rl {
namespace {

MessageHandler& Handler() {
  static MessageHandler handler;
  return handler;
}

QString Title(MessageKind kind) {
  // The confirmation box keeps its standard title; the others carry the program's.
  return kind == MessageKind::Question ? QStringLiteral("Confirm") : QStringLiteral("Rastline2");
}

}  // namespace

QMessageBox::StandardButton showMessage(MessageKind kind, const QString& text, QWidget* parent) {
  if (Handler()) return Handler()(kind, Title(kind), text);
  switch (kind) {
    case MessageKind::Information:
      return QMessageBox::information(parent, Title(kind), text);
    case MessageKind::Error:
      return QMessageBox::critical(parent, Title(kind), text);
    case MessageKind::Question: {
      // Its buttons keep their own words where Qt's would be translated.
      QMessageBox box(QMessageBox::Question, Title(kind), text, QMessageBox::Yes | QMessageBox::No, parent);
      box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
      box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
      box.setDefaultButton(QMessageBox::No);
      return static_cast<QMessageBox::StandardButton>(box.exec());
    }
  }
  return QMessageBox::NoButton;
}

MessageHandler setMessageHandler(MessageHandler handler) {
  // Moving out leaves the slot valid but unspecified, so the assignment below must follow even
  // when the new handler is empty.
  MessageHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

bool reportErrors(const std::function<void()>& handler, QWidget* parent) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    showMessage(MessageKind::Error, errorText(e), parent);
  }
  return false;
}

}  // namespace rl
