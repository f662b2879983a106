#pragma once
// Path pieces for files made beside others. Paths are in the file system's
// encoding; only '/' separates.
#include <string>

namespace rl {

// The folder that holds path: "." for a bare name, "/" for a file at the
// root.
std::string folderOf(const std::string& path);

// Six random letters and digits, as mkstemp puts in the names it makes.
std::string randomTag();

}  // namespace rl
