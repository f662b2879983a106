#include "tests/dxf/dxf_test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "dxf/dxf_writer.h"

namespace rl {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "rl_dxf_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

namespace {

constexpr uid_t kNobody = 65534;

bool DropRootPrivileges() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
         ::geteuid() == kNobody;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

CreateAttempt TryCreateUnprivileged(const std::string& path) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string report;
    if (!DropRootPrivileges()) {
      report = "P";
    } else {
      try {
        DxfFile file(path);
        report = "C";
      } catch (const DxfError& e) {
        report = std::string("R") + e.what();
      }
    }
    WriteAll(channel[1], report);
    ::_exit(0);
  }
  ::close(channel[1]);
  const std::string report = ReadAll(channel[0]);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (report.empty()) throw std::runtime_error("the child process reported nothing");
  switch (report[0]) {
    case 'C':
      return {CreateAttempt::Outcome::Created, ""};
    case 'R':
      return {CreateAttempt::Outcome::Refused, report.substr(1)};
    default:
      return {CreateAttempt::Outcome::CannotDropPrivileges, ""};
  }
}

SlowPipeReader::SlowPipeReader(std::string fifo) : fifo_(std::move(fifo)) {
  thread_ = std::thread([this] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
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
  thread_.join();
  return std::move(data_);
}

namespace {

std::atomic<int> alarms_delivered{0};
struct sigaction previous_alarm_action;

void CountAlarm(int) { alarms_delivered.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

InterruptingTimer::InterruptingTimer() {
  alarms_delivered = 0;
  struct sigaction action = {};
  action.sa_handler = CountAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: interrupted calls return EINTR
  ::sigaction(SIGALRM, &action, &previous_alarm_action);
  itimerval every = {{0, 500}, {0, 500}};
  ::setitimer(ITIMER_REAL, &every, nullptr);
}

InterruptingTimer::~InterruptingTimer() {
  itimerval off = {};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &previous_alarm_action, nullptr);
}

int InterruptingTimer::Delivered() const { return alarms_delivered.load(); }

namespace {

bool DecimalPointIsComma() {
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && std::string(conventions->decimal_point) == ",";
}

bool TrySetLocale(const char* name) {
  return std::setlocale(LC_ALL, name) != nullptr && DecimalPointIsComma();
}

}  // namespace

CommaLocale::CommaLocale(const std::string& scratch) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                           "nl_NL.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
    if (TrySetLocale(name)) {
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
  set_locpath_ = true;
  active_ = TrySetLocale("de_DE.UTF-8");
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_ALL, "C");
  if (set_locpath_) ::unsetenv("LOCPATH");
}

}  // namespace rl
