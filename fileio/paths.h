#pragma once
// Path pieces for files made beside others. Paths are in the file system's
// encoding; only '/' separates.
#include <string>

namespace rl {

// The folder that holds path: "." for a bare name, "/" for a file at the
// root.
std::string folderOf(const std::string& path);

// Where a chain of symbolic links ends, whether or not anything is there yet,
// so that writing creates a missing target instead of replacing the link. A
// relative link counts from the link's folder. A chain that does not end is
// left at a link, which stat() then reports as a loop.
std::string finalTarget(std::string path);

// Six random letters and digits, as mkstemp puts in the names it makes.
std::string randomTag();

}  // namespace rl
