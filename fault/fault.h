#pragma once
// The one base of every error the program raises on purpose. A fault keeps
// its kind, its cause as the technical line in English that the command line
// and the logs print (what()), and the line a person reads in the windows, in
// Japanese.
#include <stdexcept>
#include <string>
#include <string_view>

namespace rl {

enum class FaultKind {
  Image,     // an image that cannot be read
  Dxf,       // a DXF file that cannot be created or written
  Settings,  // a settings file that cannot be written
  Usage,     // what was typed or given is no valid value
  File,      // any other file that cannot be made, written or put in place
};

class Fault : public std::runtime_error {
 public:
  Fault(FaultKind kind, const std::string& cause, std::string userText)
      : std::runtime_error(cause), kind_(kind), userText_(std::move(userText)) {}

  FaultKind kind() const { return kind_; }
  const std::string& userText() const { return userText_; }

 private:
  FaultKind kind_;
  std::string userText_;
};

// "image", "dxf", "settings", "usage", "file": the kind as reports name it.
std::string_view faultKindName(FaultKind kind);

// What the windows show for an error: a fault's text for people, or the
// message of anything else.
std::string userTextOf(const std::exception& error);

}  // namespace rl
