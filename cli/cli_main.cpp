#include "cli/cli_main.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "cli/cli_arguments.h"
#include "cli/cli_convert.h"
#include "cli/cli_names.h"
#include "cli/cli_progress.h"
#include "convert/conversion_pipeline.h"

namespace rl {
namespace {}  // namespace

int runCommandLine(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  // A write past the file-size limit (ulimit -f) would otherwise end the
  // whole batch without a word; ignored, that sheet fails with "File too
  // large" and the others go on.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every word as its bytes: file names need not be UTF-8 (cli_names.h).
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << decodeFileName(QByteArray(argv[i]));
  const CommandLine command = parseCommandLine(arguments);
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
