#pragma once
// What a batch writes, checked before its first sheet: no DXF file and no
// report may take the place of a file the batch reads, and no DXF file may
// go where no regular file can (a FIFO would block, a device would swallow
// the drawing) or under a name the file system cannot take. And the
// temporary files that killed batches left beside the DXF files, counted.
#include <QString>
#include <cstddef>
#include <vector>

#include "cli/cli_jobs.h"

namespace rl {

// A file the batch reads, for the messages that name it.
struct BatchInput {
  QString role;  // "image", "list", "points file", "settings file"
  QString name;  // as given; "-": standard input
};

// Why a report at report would replace an input or a DXF file of jobs;
// empty when it would replace none. Files that exist compare by identity
// (fileio/file_identity.h: symbolic and hard links followed); names with
// nothing there yet by the cleaned absolute names their links lead to.
QString reportReplaces(const QString& report, const std::vector<BatchInput>& inputs,
                       const std::vector<SheetJob>& jobs);

// Why the DXF file of a job would replace an input that planJobs cannot
// tell by name (reached through a symbolic or hard link); empty when none
// would.
QString outputReplaces(const std::vector<SheetJob>& jobs, const std::vector<BatchInput>& inputs);

// Why the DXF file of a job cannot be written (outputNameProblem,
// fileio/pending_output.h), for the first such job; empty when every one
// can. With skipExisting the files that exist are left out, as the batch
// leaves them.
QString outputProblem(const std::vector<SheetJob>& jobs, bool skipExisting);

// The temporary files in the folders the DXF files of jobs are written in
// (countTemporaryFiles).
std::size_t temporariesBeside(const std::vector<SheetJob>& jobs);

}  // namespace rl
