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

QStringList commandWords(int argc, char** argv) {
  // Every word as its bytes: file names need not be UTF-8 (cli_names.h).
  QStringList words;
  for (int i = 0; i < argc; ++i) words << decodeFileName(QByteArray(argv[i]));
  return words;
}

int runCommandLine(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  // A write past the file-size limit (ulimit -f) would otherwise end the
  // whole batch without a word; ignored, that sheet fails with "File too
  // large" and the others go on.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine command = parseCommandLine(commandWords(argc, argv));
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
    case CommandAction::OpenImage:  // the windows' command: main opens them
      return kExitUsage;
    case CommandAction::Convert:
      break;
  }
  return runConvert(command.convert, openRowSource, convertImage);
}

}  // namespace rl
