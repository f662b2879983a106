#pragma once
// The program's command line. main runs it whenever it is given any
// argument but "open" (the windows' command); it uses a QCoreApplication
// only, so it needs no display.
#include <QStringList>

namespace rl {

// The words of argv as parseCommandLine takes them, file names kept as bytes.
QStringList commandWords(int argc, char** argv);

// Parses, runs the command and returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace rl
