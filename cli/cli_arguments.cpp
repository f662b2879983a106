#include "cli/cli_arguments.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include "record/choices.h"
#include "settings/number_text.h"
#include "text/text_reader.h"

#ifndef RASTLINE_VERSION
#error "RASTLINE_VERSION must name the project's version"
#endif

namespace rl {
namespace {

const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kOutput = QStringLiteral("output");
const QString kOutputDir = QStringLiteral("output-dir");
const QString kCoefficients = QStringLiteral("coefficients");
const QString kCalibrationOf = QStringLiteral("calibration-of");
const QString kCalibration = QStringLiteral("calibration");
const QString kMm = QStringLiteral("mm");
const QString kPoints = QStringLiteral("points");
const QString kTransform = QStringLiteral("transform");
const QString kSettings = QStringLiteral("settings");
const QString kWhite = QStringLiteral("white");
const QString kDespeckle = QStringLiteral("despeckle");
const QString kUnit = QStringLiteral("unit");
const QString kTrace = QStringLiteral("trace");
const QString kText = QStringLiteral("text");
const QString kTextLanguages = QStringLiteral("text-languages");
const QString kLayers = QStringLiteral("layers");
const QString kJobs = QStringLiteral("jobs");
const QString kSkipExisting = QStringLiteral("skip-existing");
const QString kReport = QStringLiteral("report");
const QString kShard = QStringLiteral("shard");
const QString kFilesFrom = QStringLiteral("files-from");
const QString kQuiet = QStringLiteral("quiet");

// An ordinary flag that the caller tests with isSet. The parsers here are run with parse, which,
// unlike process, neither shows the help nor ends the program.
QCommandLineOption helpOption() {
  return QCommandLineOption({QStringLiteral("h"), kHelp}, QStringLiteral("Show this help and exit."));
}

// Replaces the parser's first line ("Usage: <its guess of the name> ...").
QString withUsage(const QString& helpText, const QString& usage) {
  // The rest is taken from the line break on, so the break is kept and usage must not end in one.
  // Without a break the result is usage alone.
  const qsizetype end = helpText.indexOf(u'\n');
  return usage + (end < 0 ? QString() : helpText.mid(end));
}

QString programName(const QStringList& arguments) {
  // Takes the last part of the path, so /usr/bin/rastline2 is shown as rastline2. An empty list or
  // a path ending in a slash gives an empty name, which falls back to the fixed one below.
  const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
  return name.isEmpty() ? QStringLiteral("rastline2") : name;
}

// --white's help: every rule with its gloss, the adaptive one with its share.
QString whiteRuleHelp() {
  QStringList rules;
  for (const WhiteRuleKind kind : whiteRuleKinds()) {
    const Choice<WhiteRuleKind>& c = whiteRuleChoice(kind);
    QString word = QString::fromLatin1(c.word.data(), static_cast<qsizetype>(c.word.size()));
    if (c.value == WhiteRuleKind::Adaptive) word = QStringLiteral("%1 or %1:P").arg(word);
    rules << QStringLiteral("%1 (%2)").arg(
        word, QString::fromUtf8(c.help.data(), static_cast<qsizetype>(c.help.size())));
  }
  return QStringLiteral("Which pixels are white: %1. Default: %2.")
      .arg(joinedWords(rules), whiteRuleText(WhiteRule{}));
}

void addConvertOptions(QCommandLineParser& parser) {
  const auto value = [&](const QStringList& names, const char* description, const char* valueName) {
    parser.addOption(QCommandLineOption(names, QString::fromUtf8(description), QString::fromUtf8(valueName)));
  };
  const auto flag = [&](const QStringList& names, const char* description) {
    parser.addOption(QCommandLineOption(names, QString::fromUtf8(description)));
  };
  flag({QStringLiteral("h"), kHelp}, "Show this help and exit.");
  value({QStringLiteral("o"), kOutput},
        "The DXF file of the one IMAGE (its extension is replaced by .dxf); a folder (existing, or ending "
        "in /) takes NAME.dxf. Default: the image's name with .dxf, beside it.",
        "FILE");
  value({kOutputDir}, "Write every DXF file into DIR (created when missing) as NAME.dxf.", "DIR");
  value({kCoefficients},
        "Correct every sheet with X = A x + B y + C x y + D, Y = E x + F y + G x y + H (x the pixel column, "
        "y the pixel row from the top), the numbers written as in the settings file.",
        "A,B,C,D,E,F,G,H");
  value({kCalibrationOf},
        "Correct every sheet with the coefficients stored for IMAGE in the settings file (calibrated in the "
        "window).",
        "IMAGE");
  flag({kCalibration},
       "Correct each sheet with its own stored coefficients, and read it with its own stored reading "
       "options unless --white, --despeckle, --unit or --trace are given. A sheet without stored "
       "coefficients fails.");
  flag({kMm},
       "Correct each sheet into millimetres from the resolution in its file, the drawing the right way "
       "up, and write $INSUNITS 4. A sheet whose file states no resolution fails.");
  value({kPoints},
        "Correct every sheet with the transform fitted to the control points of FILE (CSV with the header "
        "x,y,X,Y,enabled, or a GIS georeferencer's .points file, told apart by content); needs --transform.",
        "FILE");
  parser.addOption(QCommandLineOption(
      {kTransform},
      QStringLiteral("The transform fitted to --points: %1. With more points than needed, least squares over "
                     "every enabled point.")
          .arg(choiceWords(transformChoices(), true)),
      QStringLiteral("KIND")));
  value({kSettings},
        "The settings file to read. Default: the windows' own, $XDG_CONFIG_HOME/rastline2/rastline2.Ini "
        "for an installed program, or rastline2.Ini beside a program run from a folder of its own that "
        "this user may write.",
        "FILE");
  parser.addOption(QCommandLineOption({kWhite}, whiteRuleHelp(), QStringLiteral("RULE")));
  parser.addOption(QCommandLineOption({kDespeckle},
                                      QStringLiteral("Drop ink specks of at most S pixels, 0 to %1, or %2. "
                                                     "Default: 0 (keep all).")
                                          .arg(kMaxSpeckSize)
                                          .arg(choiceWords(speckSizeWordChoices(), true)),
                                      QStringLiteral("S")));
  parser.addOption(
      QCommandLineOption({kUnit},
                         QStringLiteral("The drawing unit written as $INSUNITS: %1. Default: none.")
                             .arg(choiceWords(drawingUnitChoices())),
                         QStringLiteral("UNIT")));
  parser.addOption(QCommandLineOption({kTrace},
                                      QStringLiteral("What each sheet becomes: %1. Default: runs.")
                                          .arg(choiceWords(outputModeChoices(), true)),
                                      QStringLiteral("MODE")));
  parser.addOption(
      QCommandLineOption({kText},
                         QStringLiteral("What becomes of text in the centre-line mode: %1. Default: none.")
                             .arg(choiceWords(textReadChoices(), true)),
                         QStringLiteral("MODE")));
  value({kTextLanguages},
        "The Tesseract languages text is read in, joined by + (each needs its Debian package "
        "tesseract-ocr-NAME). Default: jpn+eng.",
        "NAMES");
  parser.addOption(QCommandLineOption({kLayers},
                                      QStringLiteral("Layers in the centre-line mode: %1. Default: none.")
                                          .arg(choiceWords(layerModeChoices(), true)),
                                      QStringLiteral("MODE")));
  value({QStringLiteral("j"), kJobs},
        "Convert N sheets at once, 1 to 1024. Default: one per core this process may run on.", "N");
  flag({kSkipExisting}, "Leave a sheet whose DXF file already exists (to resume a batch).");
  value({kReport},
        "Write one JSON object a line and sheet into FILE: image, output, width, height, entities, texts, "
        "bytes, "
        "seconds, status, error.",
        "FILE");
  value({kShard},
        "Convert only every N-th image of the sorted list, starting at the K-th (K from 1 to N), so that N "
        "machines share one list.",
        "K/N");
  value({kFilesFrom}, "Read more image names from FILE, one a line; - reads standard input.", "FILE");
  flag({QStringLiteral("q"), kQuiet},
       "Show neither the progress line nor the summary; failures are still shown.");
}

QString convertHelp(QCommandLineParser& parser, const QString& program) {
  // The program's name is filled into the usage line before the option texts are joined to it, so
  // a percent sign in a description cannot be taken for a placeholder.
  return withUsage(parser.helpText(), QStringLiteral("Usage: %1 convert [OPTIONS] IMAGE...").arg(program)) +
         QStringLiteral(
             "\n"
             "Without --coefficients, --calibration-of, --calibration, --mm or --points\n"
             "the drawing is in pixels (X the column, Y the row counted upwards from the\n"
             "bottom row); at most one of them may be given.\n"
             "\n"
             "Each sheet is written under a hidden temporary name beside its DXF file and\n"
             "renamed when complete: a failed or stopped sheet leaves no DXF file.\n"
             "\n"
             "Exit status: 0 every sheet converted or skipped; 1 a sheet failed (the\n"
             "others are still converted) or the report could not be written in full;\n"
             "2 the command cannot run as given (usage, or a\n"
             "list, settings or report file that cannot be used), nothing converted;\n"
             "128 + the signal's number when stopped by SIGINT (130), SIGTERM (143) or\n"
             "SIGHUP (129).\n");
}

QString mainHelp(QCommandLineParser& parser, const QString& program) {
  return withUsage(parser.helpText(), QStringLiteral("Usage: %1\n"
                                                     "       %1 convert [OPTIONS] IMAGE...\n"
                                                     "       %1 open [IMAGE]\n"
                                                     "       %1 --help | --version")
                                          .arg(program)) +
         QStringLiteral(
             "\n"
             "Without arguments Rastline2 opens its windows. convert needs no display.\n"
             "\n"
             "Commands:\n"
             "  convert        Convert scanned drawings (BMP, GIF, PNG, TIFF) into DXF\n"
             "                 files, each horizontal run of ink pixels one LINE; see\n"
             "                 \"%1 convert --help\".\n"
             "  open [IMAGE]   Open the windows with IMAGE chosen as the image to convert,\n"
             "                 as if chosen with the browse button.\n")
             .arg(program);
}

std::optional<Coefficients> parseCoefficients(const QString& text) {
  // split keeps empty parts, so a trailing comma as in 1,0,0,0,0,1,0,0, makes nine parts and is
  // refused by the count. The parts go to index 0 to 7 in the order A to H, and one unreadable
  // number refuses the whole list.
  const QStringList parts = text.split(u',');
  if (parts.size() != 8) return std::nullopt;
  Coefficients c{};
  for (int i = 0; i < 8; ++i) {
    const std::optional<double> v = textToFloat(parts[i]);
    if (!v) return std::nullopt;
    c[static_cast<std::size_t>(i)] = *v;
  }
  return c;
}

std::optional<Shard> parseShard(const QString& text) {
  const QStringList parts = text.split(u'/');
  if (parts.size() != 2) return std::nullopt;
  // The count is read first because it is the upper limit for the index. 3/4 gives index 3 of 4;
  // 0/4 and 5/4 fall outside 1 to 4, and 1/2/3 has too many parts.
  const std::optional<int> count = parseDecimal(parts[1], 1, 1000000);
  if (!count) return std::nullopt;
  const std::optional<int> index = parseDecimal(parts[0], 1, *count);
  if (!index) return std::nullopt;
  return Shard{*index, *count};
}

CommandLine usageError(const QString& message) { return {CommandAction::UsageError, message, {}}; }

// "open [IMAGE]" or "open -- IMAGE": the name is taken as it is. Without one
// (the desktop entry started from the menu) the windows open as they do
// without arguments.
CommandLine parseOpen(QStringList words) {
  // After a leading -- the next word is a name even if it starts with a dash: open -- -a.png gives
  // -a.png, while open -a.png is refused below. The -- is still in the list because the first
  // parser stops interpreting at the command word.
  const bool optionsEnded = !words.isEmpty() && words.first() == u"--";
  if (optionsEnded) words.removeFirst();
  if (words.isEmpty()) return {CommandAction::OpenImage, QString(), {}};
  // A missing name was accepted above, but an empty one, as from an empty quoted argument, is an
  // error, and so is a second name.
  if (words.size() != 1 || words.first().isEmpty())
    return usageError(QStringLiteral("open takes the name of one image"));
  if (!optionsEnded && words.first().startsWith(u'-'))
    return usageError(
        QStringLiteral("open takes no option '%1' (write 'open -- %1' for such a file)").arg(words.first()));
  CommandLine command{CommandAction::OpenImage, QString(), {}, words.first()};
  return command;
}

// The white rule's words, the adaptive one with its share, then the fixed
// threshold's numbers.
QString whiteRuleWords() {
  QStringList words;
  for (const Choice<WhiteRuleKind>& c : whiteRuleWordChoices()) {
    const QString word = QString::fromLatin1(c.word.data(), static_cast<qsizetype>(c.word.size()));
    words << word;
    if (c.value == WhiteRuleKind::Adaptive)
      words << QStringLiteral("%1:P (P from %2 to %3)")
                   .arg(word)
                   .arg(kMinAdaptivePercent)
                   .arg(kMaxAdaptivePercent);
  }
  return joinedWords(words << QStringLiteral("a number from 1 to 255"));
}

// Each option group's reading fills a and returns the usage error, if any.
using Problem = std::optional<QString>;

Problem readImages(const QCommandLineParser& parser, ConvertArguments& a) {
  a.images = parser.positionalArguments();
  a.filesFrom = parser.value(kFilesFrom);
  if (a.images.isEmpty() && !parser.isSet(kFilesFrom)) return QStringLiteral("no image given");
  for (const QString& image : a.images)
    if (image.isEmpty()) return QStringLiteral("an image name is empty");
  return std::nullopt;
}

Problem readOutputs(const QCommandLineParser& parser, ConvertArguments& a) {
  a.outputFile = parser.value(kOutput);
  a.outputDir = parser.value(kOutputDir);
  if (parser.isSet(kOutput) && a.outputFile.isEmpty()) return QStringLiteral("-o names no file");
  if (parser.isSet(kOutputDir) && a.outputDir.isEmpty())
    return QStringLiteral("--output-dir names no folder");
  if (parser.isSet(kOutput) && parser.isSet(kOutputDir))
    return QStringLiteral("-o and --output-dir exclude each other");
  if (parser.isSet(kOutput) && (a.images.size() > 1 || parser.isSet(kFilesFrom)))
    return QStringLiteral("-o names the DXF file of one image; use --output-dir for several");
  return std::nullopt;
}

Problem readCorrection(const QCommandLineParser& parser, ConvertArguments& a) {
  int sources = 0;
  if (parser.isSet(kCoefficients)) {
    ++sources;
    const std::optional<Coefficients> c = parseCoefficients(parser.value(kCoefficients));
    if (!c)
      return QStringLiteral("--coefficients needs eight numbers A,B,C,D,E,F,G,H, not '%1'")
          .arg(parser.value(kCoefficients));
    a.correction = CorrectionSource::Coefficients;
    a.coefficients = {TransformKind::Bilinear, *c};
  }
  if (parser.isSet(kCalibrationOf)) {
    ++sources;
    a.calibrationImage = parser.value(kCalibrationOf);
    if (a.calibrationImage.isEmpty()) return QStringLiteral("--calibration-of names no image");
    a.correction = CorrectionSource::CalibrationOf;
  }
  if (parser.isSet(kCalibration)) {
    ++sources;
    a.correction = CorrectionSource::Calibration;
  }
  if (parser.isSet(kMm)) {
    ++sources;
    a.correction = CorrectionSource::Millimetres;
  }
  if (sources > 1)
    return QStringLiteral("--coefficients, --calibration-of, --calibration and --mm exclude each other");
  if (parser.isSet(kPoints)) {
    if (sources > 0)
      return QStringLiteral("--points excludes --coefficients, --calibration-of, --calibration and --mm");
    if (!parser.isSet(kTransform)) return QStringLiteral("--points needs --transform");
    a.pointsFile = parser.value(kPoints);
    if (a.pointsFile.isEmpty()) return QStringLiteral("--points names no file");
    a.correction = CorrectionSource::Points;
  }
  if (parser.isSet(kTransform)) {
    if (!parser.isSet(kPoints)) return QStringLiteral("--transform needs --points");
    const std::optional<TransformKind> kind = parseTransformName(parser.value(kTransform));
    if (!kind)
      return QStringLiteral("--transform takes %1, not '%2'")
          .arg(choiceWords(transformChoices()), parser.value(kTransform));
    a.transform = *kind;
  }
  a.settingsFile = parser.value(kSettings);
  if (parser.isSet(kSettings) && a.settingsFile.isEmpty()) return QStringLiteral("--settings names no file");
  return std::nullopt;
}

// After the correction: --mm fixes the unit.
Problem readReading(const QCommandLineParser& parser, ConvertArguments& a) {
  if (parser.isSet(kWhite)) {
    a.white = parseWhiteRule(parser.value(kWhite));
    if (!a.white)
      return QStringLiteral("--white takes %1, not '%2'").arg(whiteRuleWords(), parser.value(kWhite));
  }
  if (parser.isSet(kDespeckle)) {
    a.speckSize = parseSpeckSize(parser.value(kDespeckle));
    if (!a.speckSize)
      return QStringLiteral("--despeckle takes a number from 0 to %1 or %2, not '%3'")
          .arg(kMaxSpeckSize)
          .arg(choiceWords(speckSizeWordChoices()), parser.value(kDespeckle));
  }
  if (parser.isSet(kUnit)) {
    // As the settings file, in any case; "none" is the command line's word for no unit.
    a.unit = choiceOfWord(drawingUnitChoices(), parser.value(kUnit).trimmed().toLower());
    if (!a.unit)
      return QStringLiteral("--unit takes %1, not '%2'")
          .arg(choiceWords(drawingUnitChoices()), parser.value(kUnit));
    if (a.correction == CorrectionSource::Millimetres && *a.unit != DrawingUnit::Millimetre)
      return QStringLiteral("--mm draws in millimetres: --unit cannot name another unit");
  }
  if (parser.isSet(kTrace)) {
    a.output = parseOutputModeOption(parser.value(kTrace));
    if (!a.output)
      return QStringLiteral("--trace takes %1, not '%2'")
          .arg(choiceWords(outputModeChoices()), parser.value(kTrace));
  }
  return std::nullopt;
}

// After the output mode, which --text read needs.
Problem readText(const QCommandLineParser& parser, ConvertArguments& a) {
  if (parser.isSet(kText)) {
    const QString mode = parser.value(kText);
    const std::optional<bool> read = choiceOfWord(textReadChoices(), mode);
    if (!read) return QStringLiteral("--text takes %1, not '%2'").arg(choiceWords(textReadChoices()), mode);
    a.readText = *read;
    if (*read && a.output != OutputMode::Centerline && a.correction != CorrectionSource::Calibration)
      return QStringLiteral("--text read needs --trace centerline");
  }
  if (parser.isSet(kLayers)) {
    const QString mode = parser.value(kLayers);
    a.layers = choiceOfWord(layerModeChoices(), mode);
    if (!a.layers)
      return QStringLiteral("--layers takes %1, not '%2'").arg(choiceWords(layerModeChoices()), mode);
    if (*a.layers != LayerMode::None && a.output != OutputMode::Centerline &&
        a.correction != CorrectionSource::Calibration)
      return QStringLiteral("--layers %1 needs --trace centerline").arg(mode);
  }
  if (parser.isSet(kTextLanguages)) {
    a.text.languages = parser.value(kTextLanguages).toStdString();
    if (!text::validLanguages(a.text.languages))
      return QStringLiteral("--text-languages takes Tesseract language names joined by +, not '%1'")
          .arg(parser.value(kTextLanguages));
  }
  return std::nullopt;
}

Problem readBatch(const QCommandLineParser& parser, ConvertArguments& a) {
  if (parser.isSet(kJobs)) {
    const std::optional<int> jobs = parseDecimal(parser.value(kJobs), 1, kMaxJobs);
    if (!jobs)
      return QStringLiteral("--jobs takes a number from 1 to %1, not '%2'")
          .arg(kMaxJobs)
          .arg(parser.value(kJobs));
    a.jobs = *jobs;
  }
  if (parser.isSet(kShard)) {
    const std::optional<Shard> shard = parseShard(parser.value(kShard));
    if (!shard)
      return QStringLiteral("--shard takes K/N with 1 <= K <= N, not '%1'").arg(parser.value(kShard));
    a.shard = *shard;
  }
  a.reportFile = parser.value(kReport);
  if (parser.isSet(kReport) && a.reportFile.isEmpty()) return QStringLiteral("--report names no file");
  if (parser.isSet(kFilesFrom) && a.filesFrom.isEmpty()) return QStringLiteral("--files-from names no file");
  a.quiet = parser.isSet(kQuiet);
  a.skipExisting = parser.isSet(kSkipExisting);
  return std::nullopt;
}

CommandLine parseConvert(const QStringList& words, const QString& program) {
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  addConvertOptions(parser);
  parser.addPositionalArgument(
      QStringLiteral("IMAGE"),
      QStringLiteral("The scans to convert; their DXF files are written beside them."),
      QStringLiteral("IMAGE..."));
  if (!parser.parse(QStringList{program} + words)) return usageError(parser.errorText());
  if (parser.isSet(kHelp)) return {CommandAction::ShowConvertHelp, convertHelp(parser, program), {}};

  for (const QString& name :
       {kOutput, kOutputDir, kCoefficients, kCalibrationOf, kSettings, kWhite, kDespeckle, kUnit, kTrace,
        kText, kTextLanguages, kLayers, kJobs, kReport, kShard, kFilesFrom, kPoints, kTransform})
    if (parser.values(name).size() > 1)
      return usageError(QStringLiteral("--%1 given more than once").arg(name));

  ConvertArguments a;
  // In this order: a later group's checks read what the earlier ones set.
  for (const auto read : {readImages, readOutputs, readCorrection, readReading, readText, readBatch})
    if (const Problem problem = read(parser, a)) return usageError(*problem);
  return {CommandAction::Convert, QString(), a};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
  const QString program = programName(arguments);
  QCommandLineParser parser;
  // Everything after the command belongs to the command.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  parser.addOption(helpOption());
  parser.addOption(
      QCommandLineOption({QStringLiteral("v"), kVersion}, QStringLiteral("Show the version and exit.")));
  parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("convert (see below)."),
                               QStringLiteral("COMMAND"));
  // The parser wants the program's name as the first entry, so an empty list is replaced by one
  // that has it.
  if (!parser.parse(arguments.isEmpty() ? QStringList{program} : arguments))
    return usageError(parser.errorText());
  // Help asked for before the command word is the program's own, and it wins over --version. After
  // the word it belongs to the command: convert --help gets past this test and is answered by
  // parseConvert.
  if (parser.isSet(kHelp)) return {CommandAction::ShowHelp, mainHelp(parser, program), {}};
  if (parser.isSet(kVersion))
    return {CommandAction::ShowVersion,
            QStringLiteral("%1 %2\n").arg(program, QStringLiteral(RASTLINE_VERSION)),
            {}};
  const QStringList words = parser.positionalArguments();
  if (words.isEmpty()) return usageError(QStringLiteral("no command given"));
  if (words.first() == u"open") return parseOpen(words.mid(1));
  if (words.first() != u"convert")
    return usageError(QStringLiteral("unknown command '%1'").arg(words.first()));
  return parseConvert(words.mid(1), program);
}

std::optional<TransformKind> parseTransformName(const QString& word) {
  return choiceOfWord(transformChoices(), word);
}

}  // namespace rl
