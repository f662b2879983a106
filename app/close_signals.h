#pragma once
// SIGTERM, SIGHUP and SIGINT (the session ending, the terminal closing,
// Ctrl+C) close the main window as its close box does, so that the settings
// are written, instead of ending the program on the spot. The handler only
// writes a byte into a socket pair; the event loop reads it and closes the
// window, so a signal that comes before the loop runs is not lost.
#include <QObject>

class QSocketNotifier;
class QWidget;

namespace rl {

class CloseOnSignals : public QObject {
 public:
  // Catches the signals from now on. One at a time.
  CloseOnSignals();
  // Restores the default actions.
  ~CloseOnSignals() override;
  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

  // The window to close at each signal, caught before or after this call.
  void closeOnSignal(QWidget& window);

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace rl
