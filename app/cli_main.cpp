/*
 * Parses the arguments into one command and turns it into the process's exit code. Help and
 * version text goes to standard output, a usage error to standard error, and both return without
 * converting anything.
 */
#include "app/cli_main.h"

#include <QCoreApplication>
#include <cstdio>

#include "app/cli_arguments.h"
#include "app/cli_convert.h"
#include "app/cli_progress.h"
#include "app/conversion_pipeline.h"

namespace rl {
namespace {}  // namespace

int runCommandLine(int argc, char** argv) {
  // Must exist before arguments() is called; a QCoreApplication needs no display.
  const QCoreApplication application(argc, argv);
  const CommandLine command = parseCommandLine(QCoreApplication::arguments());
  switch (command.action) {
    case CommandAction::ShowHelp:
    case CommandAction::ShowConvertHelp:
    case CommandAction::ShowVersion:
      printText(stdout, command.text);
      return kExitConverted;
    case CommandAction::UsageError:
      printText(stderr,
                QStringLiteral("rastline2: %1\nTry 'rastline2 --help' or 'rastline2 convert --help'.\n")
                    .arg(command.text));
      return kExitUsage;
    case CommandAction::Convert:
      break;
  }
  return runConvert(command.convert, openRowSource, convertImage);
}

}  // namespace rl
