#pragma once
// The convert command: gathers the images, plans the jobs, checks the files
// the options name, runs the batch with progress, failures and report, and
// prints the summary. Returns the exit status (cli_arguments.h).
#include "cli/cli_arguments.h"
#include "cli/cli_batch.h"

namespace rl {

int runConvert(const ConvertArguments& arguments, const SourceOpener& open, const SheetConverter& convert);

}  // namespace rl
