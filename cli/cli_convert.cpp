#include "cli/cli_convert.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/cli_file_checks.h"
#include "cli/cli_names.h"
#include "cli/cli_output.h"
#include "cli/cli_report.h"
#include "cli/cli_signals.h"
#include "cli/cli_streams.h"
#include "fileio/usable_cores.h"
#include "fit/point_file.h"
#include "fit/transform_fit.h"
#include "record/image_record.h"
#include "settings/ini_snapshot.h"
#include "settings/settings_place.h"
#include "text/text_reader.h"

namespace rl {
namespace {

constexpr std::chrono::milliseconds kTick{200};

int usageError(const QString& message) {
  printText(stderr, QStringLiteral("rastline2 convert: %1\n").arg(message));
  return kExitUsage;
}

QString signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return QStringLiteral("SIGINT");
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    case SIGHUP:
      return QStringLiteral("SIGHUP");
  }
  return QString::number(signal);
}

// The images named on the command line and in the list file; the list's
// error in error.
QStringList gatherImages(const ConvertArguments& a, QString& error) {
  QStringList images = a.images;
  if (a.filesFrom.isEmpty()) return images;
  // Opened by its bytes: QFile would re-encode a name that is not UTF-8.
  const int fd = a.filesFrom == u"-" ? ::dup(STDIN_FILENO)
                                     : ::open(encodeFileName(a.filesFrom).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = QStringLiteral("cannot read the list %1: %2")
                .arg(a.filesFrom, QString::fromUtf8(std::strerror(errno)));
    return {};
  }
  QFile list;
  if (!list.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    error = QStringLiteral("cannot read the list %1: %2").arg(a.filesFrom, list.errorString());
    return {};
  }
  const QByteArray text = list.readAll();
  if (list.error() != QFileDevice::NoError) {
    error = QStringLiteral("cannot read the list %1: %2").arg(a.filesFrom, list.errorString());
    return {};
  }
  return images + imageNamesFromList(text);
}

// The transform fitted to the points file, into rule; why not in error.
std::optional<TransformFit> fitPoints(const ConvertArguments& a, SheetOptionsRule& rule, QString& error) {
  try {
    const TransformFit fit = fitTransform(a.transform, readPointsFile(localFileName(a.pointsFile)));
    // The solved values themselves, not texts of them.
    rule.transform = fit.transform;
    return fit;
  } catch (const Fault& e) {
    error = QStringLiteral("%1: %2").arg(a.pointsFile, QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

// The RMS of the fit, for the summary.
QString rmsText(const TransformFit& fit) {
  return QStringLiteral(" | %1 RMS %2 (%3 pixels)")
      .arg(QString::fromStdString(transformLabel(fit.transform.kind)))
      .arg(fit.rmsWorld, 0, 'g', 6)
      .arg(fit.rmsPixels, 0, 'g', 6);
}

// The batch's options; the settings file's problem in error.
SheetOptionsRule optionsRule(const ConvertArguments& a, QString& error) {
  SheetOptionsRule rule;
  rule.correction = a.correction;
  if (a.correction == CorrectionSource::Coefficients) rule.transform = a.coefficients;
  static_cast<ReadingOverrides&>(rule) = a;
  rule.text = a.text;
  if (a.correction != CorrectionSource::Calibration && a.correction != CorrectionSource::CalibrationOf)
    return rule;
  const QString path = a.settingsFile.isEmpty()
                           ? locateSettings(QCoreApplication::applicationFilePath()).readFrom()
                           : a.settingsFile;
  // Read once for the whole batch: a sheet's look-up costs its section only.
  auto ini = std::make_shared<const IniSnapshot>(path, localFileName(path));
  if (!ini->found()) {
    error = QStringLiteral("the settings file %1 does not exist").arg(path);
    return rule;
  }
  if (!ini->error().isEmpty()) {
    error = QStringLiteral("cannot read the settings file %1: %2").arg(path, ini->error());
    return rule;
  }
  rule.settings = ini;
  if (a.correction == CorrectionSource::CalibrationOf) {
    const std::optional<QString> name = storedCalibrationName(*ini, a.calibrationImage);
    if (!name) {
      error = QStringLiteral("no calibration stored for %1 in %2").arg(a.calibrationImage, path);
      return rule;
    }
    // Its correction only: its reading options are not the batch's.
    try {
      rule.transform = readTransform(*ini, *name);
    } catch (const StoredValueError& e) {
      error = QStringLiteral("%1 in %2").arg(QString::fromUtf8(e.what()), path);
    }
  }
  return rule;
}

// Every file the batch reads.
std::vector<BatchInput> batchInputs(const ConvertArguments& a, const QStringList& images,
                                    const SheetOptionsRule& options) {
  std::vector<BatchInput> inputs;
  for (const QString& image : images) inputs.push_back({QStringLiteral("image"), image});
  if (!a.filesFrom.isEmpty()) inputs.push_back({QStringLiteral("list"), a.filesFrom});
  if (a.correction == CorrectionSource::Points)
    inputs.push_back({QStringLiteral("points file"), a.pointsFile});
  if (options.settings) inputs.push_back({QStringLiteral("settings file"), options.settings->Path()});
  return inputs;
}

// Failures on standard error, lines into the report, the progress line.
class ConsoleListener : public BatchListener {
 public:
  ConsoleListener(TerminalLine& line, ReportFile* report) : line_(line), report_(report) {}

  void batchStarts(int sheets, std::size_t temporaries) {
    if (report_ && !report_->writeStart(sheets, temporaries)) lose();
  }
  // The spooled copies of the standard streams, named "-" where shown.
  void nameStreams(const QString& input, const QString& output) {
    input_ = input;
    output_ = output;
  }
  void sheetDone(const SheetOutcome& done) override {
    SheetOutcome o = done;
    if (!input_.isEmpty() && o.job.image == input_) o.job.image = QStringLiteral("-");
    if (!output_.isEmpty() && o.job.output == output_) o.job.output = QStringLiteral("-");
    if (o.status == SheetStatus::Failed || o.status == SheetStatus::Interrupted) {
      line_.clear();
      printText(stderr, QStringLiteral("rastline2: %1: %2\n").arg(o.job.image, o.error));
    }
    if (report_ && !report_->write(o)) lose();
  }
  void progress(const ProgressSnapshot& snapshot) override { line_.show(snapshot); }
  // A line of the report could not be written.
  bool reportLost() const { return reportLost_; }

 private:
  // Said once, at the first line that cannot be written.
  void lose() {
    if (reportLost_) return;
    reportLost_ = true;
    line_.clear();
    printText(stderr, QStringLiteral("rastline2: the report cannot be written: %1\n").arg(report_->error()));
  }

  TerminalLine& line_;
  ReportFile* report_;
  bool reportLost_ = false;
  QString input_;
  QString output_;
};

}  // namespace

int runConvert(const ConvertArguments& a, const SourceOpener& open, const SheetConverter& convert) {
  QString error;
  QStringList images = gatherImages(a, error);
  if (!error.isEmpty()) return usageError(error);
  if (images.isEmpty()) return usageError(QStringLiteral("no image given"));
  if (!a.outputFile.isEmpty() && images.size() > 1)
    return usageError(QStringLiteral("-o names the DXF file of one image; use --output-dir for several"));
  // "-": the image from standard input, the DXF to standard output (also
  // for an image from standard input without -o).
  const bool imageFromInput = images.contains(QStringLiteral("-"));
  if (imageFromInput && (images.size() > 1 || a.filesFrom == u"-"))
    return usageError(QStringLiteral("'-' reads one image from standard input, and no other may be given"));
  if (imageFromInput && !a.outputDir.isEmpty())
    return usageError(
        QStringLiteral("an image from standard input needs -o FILE, or -o - for standard output"));
  const bool dxfToOutput = a.outputFile == u"-" || (imageFromInput && a.outputFile.isEmpty());
  StreamSpool streams;
  if (imageFromInput) {
    images = {streams.takeInput(error)};
    if (!error.isEmpty()) return usageError(error);
  }
  OutputRule rule{dxfToOutput ? streams.outputFile(error) : a.outputFile, a.outputDir};
  if (!error.isEmpty()) return usageError(error);
  // -o naming a folder (one that exists, or any name ending in "/") puts
  // NAME.dxf into it, as --output-dir does.
  std::error_code ignored;
  if (!rule.file.isEmpty() &&
      (rule.file.endsWith(u'/') || std::filesystem::is_directory(localFileName(rule.file), ignored)))
    rule = {QString(), rule.file};
  JobPlan plan = planJobs(images, rule, a.shard);
  if (!plan.error.isEmpty()) return usageError(plan.error);
  if (!a.quiet)
    for (const QString& image : plan.repeated)
      printText(stderr, QStringLiteral("rastline2: %1: listed twice, converted once\n").arg(image));

  BatchSetup setup;
  setup.options = optionsRule(a, error);
  if (!error.isEmpty()) return usageError(error);
  // A sheet whose stored option reads text finds missing data as it begins.
  if (a.readText.value_or(false)) {
    try {
      text::checkLanguageData(a.text.languages);
    } catch (const text::TextDataError& e) {
      return usageError(QString::fromStdString(e.what()));
    }
  }
  std::optional<TransformFit> fit;
  if (a.correction == CorrectionSource::Points) {
    fit = fitPoints(a, setup.options, error);
    if (!fit) return usageError(error);
  }
  const std::vector<BatchInput> inputs = batchInputs(a, images, setup.options);
  if (!a.reportFile.isEmpty()) {
    if (const QString clash = reportReplaces(a.reportFile, inputs, plan.jobs); !clash.isEmpty())
      return usageError(clash);
    if (holdsAnImage(a.reportFile))
      return usageError(QStringLiteral("the report '%1' would replace an image (a pattern after --report?)")
                            .arg(a.reportFile));
  }
  const QString folder = !rule.dir.isEmpty()    ? rule.dir
                         : !rule.file.isEmpty() ? QFileInfo(rule.file).path()
                                                : QString();
  if (!folder.isEmpty())
    if (const QString why = prepareOutputFolder(folder); !why.isEmpty())
      return usageError(QStringLiteral("cannot write into the folder %1: %2").arg(folder, why));
  // -o /dev/null would otherwise write /dev/null.dxf.
  if (!rule.file.isEmpty())
    if (const std::error_code why = outputNameProblem(localFileName(rule.file)))
      return usageError(QStringLiteral("cannot write the DXF file %1: %2")
                            .arg(rule.file, QString::fromStdString(why.message())));
  if (const QString why = outputProblem(plan.jobs, a.skipExisting); !why.isEmpty()) return usageError(why);
  if (const QString clash = outputReplaces(plan.jobs, inputs); !clash.isEmpty()) return usageError(clash);
  ReportFile report;
  if (!a.reportFile.isEmpty() && !report.open(a.reportFile))
    return usageError(QStringLiteral("cannot write the report %1: %2").arg(a.reportFile, report.error()));
  // Counted, never removed: other machines may be writing them now.
  const std::size_t temporaries = temporariesBeside(plan.jobs);
  const int sheets = static_cast<int>(plan.jobs.size());

  setup.jobs = std::move(plan.jobs);
  setup.cores = usableCores();
  setup.threads = a.jobs > 0 ? a.jobs : setup.cores;
  setup.skipExisting = a.skipExisting;
  setup.open = open;
  setup.convert = convert;
  const StopSignals stops;
  setup.stopRequested = [&stops] { return stops.received() != 0; };

  TerminalLine line(progressLineWanted(a.quiet, ::isatty(STDERR_FILENO), qEnvironmentVariable("TERM")));
  ConsoleListener listener(line, a.reportFile.isEmpty() ? nullptr : &report);
  listener.nameStreams(imageFromInput ? images.front() : QString(), dxfToOutput ? rule.file : QString());
  listener.batchStarts(sheets, temporaries);
  BatchTotals totals = runBatch(setup, listener, kTick);
  totals.temporaries = temporaries;
  line.clear();

  // Standard output holds the DXF alone then.
  if (!a.quiet)
    printText(dxfToOutput ? stderr : stdout, summaryLine(totals) + (fit ? rmsText(*fit) : QString()) + u'\n');
  if (dxfToOutput && totals.converted == 1 && !stops.received() && !streams.sendOutput(error)) {
    printText(stderr, QStringLiteral("rastline2: %1\n").arg(error));
    return kExitFailed;
  }
  if (const int signal = stops.received()) {
    printText(stderr, QStringLiteral("rastline2: stopped by %1\n").arg(signalName(signal)));
    return 128 + signal;
  }
  // A batch whose report is incomplete did not do all it was asked.
  return totals.failed > 0 || listener.reportLost() ? kExitFailed : kExitConverted;
}

}  // namespace rl
