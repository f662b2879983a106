#pragma once
// Tests whose point is that permission bits refuse a write: root writes
// whatever the bits say, so such a test runs its body as the unprivileged
// user 65534 in a child process.
#include <functional>
#include <optional>
#include <string>

namespace rl::test {

// Gives up root for user and group 65534; true when this process is then
// unprivileged (also when it never was root). Call it only in a child.
bool dropRootPrivileges();

// Runs body in a forked child that has dropped root's privileges, and returns
// what body returned; nullopt when the child could not drop them.
std::optional<std::string> runUnprivileged(const std::function<std::string()>& body);

// True when this process can write to a file without write permission (root),
// so that permission bits cannot make a write fail.
bool permissionsAreIgnored();

// Runs a test body that relies on permission bits refusing a write: directly,
// or, when this process writes whatever the bits say (root), as the
// unprivileged user 65534 in a child whose failures fail the calling test.
void runAsOrdinaryUser(void (*body)());

}  // namespace rl::test
