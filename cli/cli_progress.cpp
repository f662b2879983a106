#include "cli/cli_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QStringList>
#include <cmath>

#include "cli/cli_names.h"

namespace rl {
namespace {

int terminalColumns() {
  winsize size{};
  // The width is asked for at each redraw, so a resized window is followed; 80 serves when there
  // is no terminal or it reports no width.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void writeAll(const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  // write may take only part of the bytes, so the rest is offered again.
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, static_cast<std::size_t>(left));
    if (n <= 0) return;  // nothing to be done about a terminal that refuses
    p += n;
    left -= n;
  }
}

}  // namespace

std::optional<double> secondsLeft(const ProgressSnapshot& s) {
  // These three are the divisors below, directly or through the rate, so none may be zero.
  if (s.rowsDone <= 0 || s.elapsedSeconds <= 0 || s.sheetsSeen <= 0) return std::nullopt;
  const double rate = static_cast<double>(s.rowsDone) / s.elapsedSeconds;
  double left = 0;
  for (const RunningSheet& r : s.running) left += std::max(0, r.height - r.row);
  // With 20 sheets, 3 done and 2 running, 15 are waiting.
  const int waiting = std::max(0, s.sheetsTotal - s.sheetsDone - static_cast<int>(s.running.size()));
  left += waiting * (static_cast<double>(s.heightsSeen) / s.sheetsSeen);
  // At 800 rows/s, 4000 rows left in running sheets and one waiting sheet of average height 5000
  // give 9000 / 800 = 11.25 s.
  return left / rate;
}

QString durationText(double seconds) {
  // Rounded before the unit is chosen, so 59.6 reads "1 min 00 s" and not "60 s".
  const long long whole = std::llround(std::max(0.0, seconds));
  if (whole < 60) return QStringLiteral("%1 s").arg(whole);
  if (whole < 3600) return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
  // From an hour on the odd seconds are dropped, not rounded: 7199 s gives "1 h 59 min".
  const long long minutes = whole / 60;
  return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString byteText(std::int64_t bytes) {
  if (bytes < 1000) return QStringLiteral("%1 B").arg(bytes);
  static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes);
  int unit = -1;
  // The limit is 999.95 because one decimal would round anything above it to 1000.0: 999960 bytes
  // become "1.0 MB". The first pass always runs, as bytes is at least 1000 here, so unit is a
  // valid index afterwards.
  while (value >= 999.95 && unit < 5) {
    value /= 1000;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

QString progressLine(const ProgressSnapshot& s, int columns) {
  QStringList parts;
  parts << QStringLiteral("%1/%2 sheets").arg(s.sheetsDone).arg(s.sheetsTotal);
  if (!s.running.empty()) {
    QString rows = QStringLiteral("rows");
    for (const RunningSheet& r : s.running) rows += QStringLiteral(" %1/%2").arg(r.row).arg(r.height);
    parts << rows;
  }
  if (s.elapsedSeconds > 0 && s.rowsDone > 0)
    parts
        << QStringLiteral("%1 rows/s").arg(std::llround(static_cast<double>(s.rowsDone) / s.elapsedSeconds));
  if (const std::optional<double> left = secondsLeft(s))
    parts << durationText(*left) + QStringLiteral(" left");
  QString line = parts.join(QStringLiteral(" | "));
  // The last column stays free, since a full line could wrap and the next carriage return would
  // then start on the wrong row.
  if (line.size() > columns - 1) line.truncate(std::max(0, columns - 1));
  return line;
}

QString summaryLine(const BatchTotals& t) {
  QStringList counts{QStringLiteral("%1 converted").arg(t.converted)};
  if (t.skipped) counts << QStringLiteral("%1 skipped").arg(t.skipped);
  if (t.failed) counts << QStringLiteral("%1 failed").arg(t.failed);
  if (t.interrupted) counts << QStringLiteral("%1 interrupted").arg(t.interrupted);
  if (t.notStarted) counts << QStringLiteral("%1 not started").arg(t.notStarted);
  QString line = QStringLiteral("%1 %2: %3 | %4 entities | %5 | %6")
                     .arg(t.sheets)
                     .arg(t.sheets == 1 ? QStringLiteral("sheet") : QStringLiteral("sheets"))
                     .arg(counts.join(QStringLiteral(", ")))
                     .arg(t.entities)
                     .arg(byteText(t.bytes))
                     .arg(durationText(t.seconds));
  if (t.temporaries > 0)
    line += QStringLiteral(" | %1 temporary %2 found beside the outputs")
                .arg(t.temporaries)
                .arg(t.temporaries == 1 ? QStringLiteral("file") : QStringLiteral("files"));
  return line;
}

void printText(std::FILE* stream, const QString& text) {
  // Names reach the terminal as the bytes they were given.
  const QByteArray bytes = encodeFileName(text);
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  // Flushed at once to keep its order with TerminalLine, which bypasses the stream's buffer.
  std::fflush(stream);
}

bool progressLineWanted(bool quiet, bool stderrIsTerminal, const QString& term) {
  return !quiet && stderrIsTerminal && !term.isEmpty() && term != u"dumb";
}

void TerminalLine::show(const ProgressSnapshot& s) {
  if (!enabled_) return;
  // Back to the line's start, the text, then erase what an older, longer text left.
  writeAll("\r" + progressLine(s, terminalColumns()).toUtf8() + "\x1b[K");
  shown_ = true;
}

void TerminalLine::clear() {
  // With no line on show nothing is written, so repeated calls are harmless.
  if (!enabled_ || !shown_) return;
  writeAll("\r\x1b[K");
  shown_ = false;
}

}  // namespace rl
