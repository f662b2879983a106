#pragma once
// The program's command line. main runs it whenever it is given any
// argument; it uses a QCoreApplication only, so it needs no display.
namespace rl {

// Parses, runs the command and returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace rl
