/*
 * Supplies the surroundings the writer tests need: scratch files, a process without privileges, a
 * slow pipe, a signal storm and a comma locale. Most helpers are scope-bound, undoing in the
 * destructor what the constructor set up. The pipe reader and the timer work as a pair: the
 * reader's thread blocks SIGALRM, which leaves the signals to the writing thread. The timer and
 * the locale change state of the whole process, so neither should overlap with another instance of
 * itself.
 */
#include "tests/dxf/dxf_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "dxf/dxf_writer.h"
#include "tests/support/unprivileged.h"

namespace rl {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "rl_dxf_XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the string
  // then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The child's result returns as one string whose first letter is the verdict: "C" for created, "R"
// followed by the error message for refused. No string at all means the privileges could not be
// dropped.
CreateAttempt tryCreateUnprivileged(const std::string& path) {
  const std::optional<std::string> report = test::runUnprivileged([&]() -> std::string {
    try {
      DxfFile file(path);
      return "C";
    } catch (const DxfError& e) {
      return std::string("R") + e.what();
    }
  });
  if (!report) return {CreateAttempt::Outcome::CannotDropPrivileges, ""};
  if (report->starts_with('C')) return {CreateAttempt::Outcome::Created, ""};
  return {CreateAttempt::Outcome::Refused, report->substr(1)};
}

SlowPipeReader::SlowPipeReader(std::string fifo) : fifo_(std::move(fifo)) {
  thread_ = std::thread([this] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    // Opening a FIFO for reading blocks until a writer opens it, which is why this happens on the
    // thread and not in the constructor.
    const int fd = ::open(fifo_.c_str(), O_RDONLY);
    if (fd < 0) return;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data_.append(chunk, static_cast<std::size_t>(n));
      ::usleep(20);
    }
    ::close(fd);
  });
}

SlowPipeReader::~SlowPipeReader() {
  if (thread_.joinable()) Finish();
}

std::string SlowPipeReader::Finish() {
  // Should the writer never have opened the FIFO, this open lets the
  // reader's open return; its close then ends the reading.
  const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  // The thread appends to data_ without a lock, so the string may be touched only after the join.
  thread_.join();
  return std::move(data_);
}

namespace {

// A signal handler receives no object pointer, so the count and the saved action live at file
// scope.
std::atomic<int> alarms_delivered{0};
struct sigaction previous_alarm_action;

void countAlarm(int) { alarms_delivered.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

InterruptingTimer::InterruptingTimer() {
  alarms_delivered = 0;
  struct sigaction action = {};
  action.sa_handler = countAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: interrupted calls return EINTR
  ::sigaction(SIGALRM, &action, &previous_alarm_action);
  // Both the first delay and the interval are 500 microseconds. The handler is installed before
  // this starts, since SIGALRM's default action ends the process.
  itimerval every = {{0, 500}, {0, 500}};
  ::setitimer(ITIMER_REAL, &every, nullptr);
}

InterruptingTimer::~InterruptingTimer() {
  // The timer stops before the old action returns, or a late signal could meet the default action
  // and kill the test.
  itimerval off = {};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &previous_alarm_action, nullptr);
}

int InterruptingTimer::Delivered() const { return alarms_delivered.load(); }

namespace {

bool decimalPointIsComma() {
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && std::string(conventions->decimal_point) == ",";
}

bool trySetLocale(const char* name) {
  // A locale that loads but keeps the decimal point is rejected, as it would prove nothing.
  return std::setlocale(LC_ALL, name) != nullptr && decimalPointIsComma();
}

}  // namespace

CommaLocale::CommaLocale(const std::string& scratch) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                           "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
    if (trySetLocale(name)) {
      active_ = true;
      return;
    }
  }
  if (::access("/usr/bin/localedef", X_OK) != 0) return;
  fs::create_directories(scratch);
  const std::string command =
      "/usr/bin/localedef -i de_DE -f UTF-8 '" + scratch + "/de_DE.UTF-8' >/dev/null 2>&1";
  // localedef warns (and says so in its status) about many a locale it
  // compiles all the same: whether it is usable is what counts.
  static_cast<void>(std::system(command.c_str()));
  ::setenv("LOCPATH", scratch.c_str(), 1);
  // Remembered so that the destructor removes LOCPATH only if this object set it.
  set_locpath_ = true;
  active_ = trySetLocale("de_DE.UTF-8");
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_ALL, "C");
  if (set_locpath_) ::unsetenv("LOCPATH");
}

}  // namespace rl
