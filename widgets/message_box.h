#pragma once
// Every message box of the program goes through here, so that headless tests
// can answer them instead of a person.
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace rl {

enum class MessageKind { Information, Error, Question };

using MessageHandler =
    std::function<QMessageBox::StandardButton(MessageKind, const QString& title, const QString& text)>;

// Shows the box and returns the button pressed. The question keeps the
// title "Confirm" and the buttons "&Yes" and "&No" whatever language Qt's
// own texts are in.
QMessageBox::StandardButton showMessage(MessageKind kind, const QString& text, QWidget* parent = nullptr);
// Replaces the real boxes; an empty handler restores them. Returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);

// Runs a handler; an error it raises is shown in the error box and goes no further.
// Returns false when it failed.
bool reportErrors(const std::function<void()>& handler, QWidget* parent = nullptr);

}  // namespace rl
