/*
 * Lets a test meet refused writes even when it is run by root. A probe file shows whether
 * permission bits bind this process; where they do not, the body runs in a child that gives up
 * root, because the parent could not get it back afterwards. Results return through a pipe or as
 * the child's exit code.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace rl::test {
namespace {

constexpr uid_t kNobody = 65534;

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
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

bool dropRootPrivileges() {
  if (::geteuid() != 0) return true;
  // Groups go first: once setuid has given up root, the process may no longer change them.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
         ::geteuid() == kNobody;
}

std::optional<std::string> runUnprivileged(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    // The leading R marks a body that returned, so an empty result still differs from a child that
    // died.
    WriteAll(channel[1], dropRootPrivileges() ? "R" + body() : std::string("P"));
    ::_exit(0);
  }
  ::close(channel[1]);
  // Read to the end before waiting: a child with more to say than the pipe holds would otherwise
  // never exit.
  const std::string report = ReadAll(channel[0]);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (report.empty()) throw std::runtime_error("the child process reported nothing");
  if (report[0] == 'P') return std::nullopt;
  return report.substr(1);
}

bool permissionsAreIgnored() {
  char path[] = "/tmp/rastline-probe-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return false;
  ::close(fd);
  ::chmod(path, 0400);
  const bool ignored = ::access(path, W_OK) == 0;
  ::unlink(path);
  return ignored;
}

void runAsOrdinaryUser(void (*body)()) {
  if (!permissionsAreIgnored()) return body();
  // Exit code 77 stands for privileges not dropped, 1 for a failed body.
  EXPECT_EXIT(
      {
        if (!dropRootPrivileges()) std::_Exit(77);
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace rl::test
