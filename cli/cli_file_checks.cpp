#include "cli/cli_file_checks.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "cli/cli_names.h"
#include "fileio/file_identity.h"
#include "fileio/paths.h"
#include "fileio/pending_output.h"

namespace rl {
namespace {

std::optional<FileIdentity> identityOfInput(const BatchInput& input) {
  if (input.name == u"-") return identityOf(STDIN_FILENO);
  return identityOf(localFileName(input.name));
}

// Where writing name would write: its links followed, absolute and cleaned.
QString writtenName(const QString& name) {
  const QString target = decodeFileName(QByteArray::fromStdString(finalTarget(localFileName(name))));
  return QDir::cleanPath(QFileInfo(target).absoluteFilePath());
}

QString inputText(const BatchInput& input) {
  if (input.name == u"-") return QStringLiteral("the %1 on standard input").arg(input.role);
  return QStringLiteral("the %1 '%2'").arg(input.role, input.name);
}

}  // namespace

QString reportReplaces(const QString& report, const std::vector<BatchInput>& inputs,
                       const std::vector<SheetJob>& jobs) {
  const std::optional<FileIdentity> identity = identityOf(localFileName(report));
  const QString written = writtenName(report);
  for (const BatchInput& input : inputs) {
    const bool same = identity ? identityOfInput(input) == identity
                               : input.name != u"-" && writtenName(input.name) == written;
    if (same) return QStringLiteral("the report '%1' would replace %2").arg(report, inputText(input));
  }
  for (const SheetJob& job : jobs) {
    const bool same =
        identity ? identityOf(localFileName(job.output)) == identity : writtenName(job.output) == written;
    if (same)
      return QStringLiteral("the report '%1' would replace the DXF file of '%2'").arg(report, job.image);
  }
  return {};
}

QString outputReplaces(const std::vector<SheetJob>& jobs, const std::vector<BatchInput>& inputs) {
  std::unordered_map<FileIdentity, const BatchInput*, FileIdentityHash> read;
  for (const BatchInput& input : inputs)
    if (const std::optional<FileIdentity> identity = identityOfInput(input)) read.emplace(*identity, &input);
  for (const SheetJob& job : jobs) {
    const std::optional<FileIdentity> identity = identityOf(localFileName(job.output));
    if (!identity) continue;
    if (const auto it = read.find(*identity); it != read.end())
      return QStringLiteral("the DXF file of '%1' would replace %2").arg(job.image, inputText(*it->second));
  }
  return {};
}

QString outputProblem(const std::vector<SheetJob>& jobs, bool skipExisting) {
  for (const SheetJob& job : jobs) {
    const std::string output = localFileName(job.output);
    if (skipExisting && ::access(output.c_str(), F_OK) == 0) continue;
    if (const std::error_code problem = outputNameProblem(output))
      return QStringLiteral("cannot write the DXF file '%1': %2")
          .arg(job.output, QString::fromStdString(problem.message()));
  }
  return {};
}

std::size_t temporariesBeside(const std::vector<SheetJob>& jobs) {
  std::set<std::string> folders;
  for (const SheetJob& job : jobs) folders.insert(folderOf(finalTarget(localFileName(job.output))));
  std::size_t count = 0;
  for (const std::string& folder : folders) count += countTemporaryFiles(folder);
  return count;
}

}  // namespace rl
