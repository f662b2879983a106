// The command line's words: every option converted and checked, the usage
// errors as a table, and help texts that name every option the parser takes.
#include "cli/cli_arguments.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace rl {
namespace {

// Puts a program path in front, as a real command line has one, so the tests' lists begin with the
// first word a user types. An empty list therefore stands for the program called with nothing
// after its name.
CommandLine parse(const QStringList& words) {
  return parseCommandLine(QStringList{"/opt/rl/rastline2"} + words);
}
// For command lines that must be accepted. EXPECT_EQ doesn't stop the test, so a refused line
// first reports the parser's message and then still returns c.convert, whose fields may fail the
// caller's checks too.
ConvertArguments Convert(const QStringList& words) {
  const CommandLine c = parse(QStringList{"convert"} + words);
  EXPECT_EQ(c.action, CommandAction::Convert) << c.text.toStdString();
  return c.convert;
}

TEST(CliArguments, TopLevelActions) {
  // Help wins wherever it stands in a convert command: "-h" after an image still asks for the help
  // text and converts nothing.
  const struct {
    QStringList words;
    CommandAction action;
  } cases[] = {
      {{"--help"}, CommandAction::ShowHelp},
      {{"-h"}, CommandAction::ShowHelp},
      {{"--version"}, CommandAction::ShowVersion},
      {{"-v"}, CommandAction::ShowVersion},
      {{"convert", "--help"}, CommandAction::ShowConvertHelp},
      {{"convert", "a.tif", "-h"}, CommandAction::ShowConvertHelp},
      {{"convert", "a.tif"}, CommandAction::Convert},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.words).action, c.action) << c.words.join(' ').toStdString();
  // The version macro has to be a string literal, because it is joined to its neighbours at
  // compile time. The comparison is exact, so the closing newline belongs to the text.
  EXPECT_EQ(parse({"--version"}).text, QStringLiteral("rastline2 " RASTLINE_VERSION "\n"));
}

// What the desktop entry runs: the name is kept exactly, even one that looks
// like an option once "--" has ended the options.
TEST(CliArguments, OpenTakesOneImageAsGiven) {
  // After "--" even "convert" is an image name and not a command. A missing name is accepted and
  // leaves the image empty, while an empty word given as the name is a usage error, as the table
  // of the next test shows.
  const struct {
    QStringList words;
    const char* image;
  } cases[] = {
      {{"open", "/home/u/図面 1.tif"}, "/home/u/図面 1.tif"},
      {{"open", "plan.png"}, "plan.png"},
      {{"open", "--", "-plan.png"}, "-plan.png"},
      {{"open", "--", "convert"}, "convert"},
      {{"open"}, ""},  // from the menu: no image chosen
      {{"open", "--"}, ""},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = parse(c.words);
    EXPECT_EQ(parsed.action, CommandAction::OpenImage) << parsed.text.toStdString();
    // The table holds UTF-8 bytes, so they are decoded explicitly before the comparison; the name
    // with the Japanese characters and the space must come back whole.
    EXPECT_EQ(parsed.image, QString::fromUtf8(c.image));
  }
}

TEST(CliArguments, UsageErrorsNameTheirCause) {
  const struct {
    QStringList words;
    const char* inMessage;
  } cases[] = {
      {{}, "no command"},
      {{"transform", "a.tif"}, "unknown command 'transform'"},
      {{"--jobs", "2", "convert", "a.tif"}, "jobs"},
      {{"convert"}, "no image"},
      {{"convert", "--frobnicate", "a.tif"}, "frobnicate"},
      {{"convert", "a.tif", "--jobs"}, "jobs"},
      {{"convert", "--jobs", "0", "a.tif"}, "--jobs"},
      {{"convert", "--jobs", "two", "a.tif"}, "--jobs"},
      {{"convert", "--jobs", "-3", "a.tif"}, "--jobs"},
      {{"convert", "--jobs", "1025", "a.tif"}, "--jobs"},
      {{"convert", "--jobs", "2", "--jobs", "3", "a.tif"}, "more than once"},
      {{"convert", "--white", "0", "a.tif"}, "--white"},
      {{"convert", "--white", "256", "a.tif"}, "--white"},
      {{"convert", "--white", "grey", "a.tif"}, "--white"},
      {{"convert", "--white", "adaptive:0", "a.tif"}, "adaptive:P"},
      {{"convert", "--white", "adaptive:51", "a.tif"}, "adaptive:P"},
      {{"convert", "--white", "adaptive:", "a.tif"}, "adaptive:P"},
      {{"convert", "--white", "adaptive:+5", "a.tif"}, "adaptive:P"},
      {{"convert", "--white", "adaptive: 5", "a.tif"}, "adaptive:P"},
      {{"convert", "--white", "local:5", "a.tif"}, "local"},
      {{"convert", "--despeckle", "10001", "a.tif"}, "--despeckle"},
      {{"convert", "--despeckle", "-1", "a.tif"}, "--despeckle"},
      {{"convert", "--despeckle", "automatic", "a.tif"}, "or auto"},
      {{"convert", "--unit", "furlong", "a.tif"}, "--unit"},
      {{"convert", "--trace", "outline", "a.tif"}, "--trace"},
      {{"convert", "--trace", "centerline", "--text", "ocr", "a.tif"}, "--text takes none or read"},
      {{"convert", "--text", "read", "a.tif"}, "--text read needs --trace centerline"},
      {{"convert", "--trace", "runs", "--text", "read", "a.tif"}, "needs --trace centerline"},
      {{"convert", "--text-languages", "jpn eng", "a.tif"}, "--text-languages"},
      {{"convert", "--text-languages", "", "a.tif"}, "--text-languages"},
      {{"convert", "--text-languages", "../x", "a.tif"}, "--text-languages"},
      {{"convert", "--unit", "", "a.tif"}, "--unit"},
      {{"convert", "--trace", "centerline", "--layers", "pens", "a.tif"},
       "--layers takes none, pen, colour or pen+colour, not 'pens'"},
      {{"convert", "--trace", "centerline", "--layers", "color", "a.tif"}, "--layers takes none, pen"},
      {{"convert", "--layers", "pen", "a.tif"}, "--layers pen needs --trace centerline"},
      {{"convert", "--layers", "colour", "a.tif"}, "--layers colour needs --trace centerline"},
      {{"convert", "--trace", "runs", "--layers", "pen+colour", "a.tif"}, "--layers pen+colour needs"},
      {{"convert", "--coefficients", "1,0,0,0,0,1,0", "a.tif"}, "eight numbers"},
      {{"convert", "--coefficients", "1,0,0,0,0,1,0,0,0", "a.tif"}, "eight numbers"},
      {{"convert", "--coefficients", "1,0,0,0,0,1,0,x", "a.tif"}, "eight numbers"},
      {{"convert", "--coefficients", "1,0,0,0,0,1,0,1e999", "a.tif"}, "eight numbers"},
      {{"convert", "--coefficients", "1,0,0,0,0,1,0,0", "--mm", "a.tif"}, "exclude each other"},
      {{"convert", "--calibration", "--calibration-of", "b.tif", "a.tif"}, "exclude each other"},
      {{"convert", "--calibration", "--mm", "a.tif"}, "exclude each other"},
      {{"convert", "--mm", "--unit", "inch", "a.tif"}, "--unit"},
      {{"convert", "--calibration-of", "", "a.tif"}, "--calibration-of"},
      {{"convert", "-o", "x.dxf", "a.tif", "b.tif"}, "one image"},
      {{"convert", "-o", "x.dxf", "--files-from", "list", "a.tif"}, "one image"},
      {{"convert", "-o", "x.dxf", "--output-dir", "out", "a.tif"}, "exclude each other"},
      {{"convert", "--shard", "0/3", "a.tif"}, "--shard"},
      {{"convert", "--shard", "4/3", "a.tif"}, "--shard"},
      {{"convert", "--shard", "1/0", "a.tif"}, "--shard"},
      {{"convert", "--shard", "3", "a.tif"}, "--shard"},
      {{"convert", "--shard", "1/2/3", "a.tif"}, "--shard"},
      {{"convert", "--shard", " 1/2", "a.tif"}, "--shard"},
      {{"convert", "--report", "", "a.tif"}, "--report"},
      {{"convert", "--quiet=yes", "a.tif"}, "quiet"},
      {{"convert", ""}, "empty"},
      {{"open", "a.tif", "b.tif"}, "one image"},
      {{"open", ""}, "one image"},
      {{"open", "--help"}, "'--help'"},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = parse(c.words);
    const std::string words = c.words.join(' ').toStdString();
    EXPECT_EQ(parsed.action, CommandAction::UsageError) << words;
    EXPECT_TRUE(parsed.text.contains(QString::fromUtf8(c.inMessage)))
        << words << " → " << parsed.text.toStdString();
  }
}

TEST(CliArguments, DefaultsWithoutOptions) {
  // Given out of alphabetical order on purpose: the images must keep the order of the command
  // line.
  const ConvertArguments a = Convert({"b.tif", "a.tif"});
  EXPECT_EQ(a.images, QStringList({"b.tif", "a.tif"}));
  EXPECT_EQ(a.correction, CorrectionSource::None);
  // These four test as false while their option is absent, which keeps "not given" apart from a
  // value the user chose.
  EXPECT_FALSE(a.white || a.speckSize || a.unit || a.output);
  // Zero can stand for "not given" because "--jobs 0" is a usage error, so no typed number can be
  // mistaken for it.
  EXPECT_EQ(a.jobs, 0);
  // Without the option the shard is the first of one. K counts from 1 up to N, since 0/3 and 4/3
  // are both refused.
  EXPECT_EQ(a.shard, (Shard{1, 1}));
  EXPECT_FALSE(a.quiet || a.skipExisting);
  EXPECT_TRUE(a.outputFile.isEmpty() && a.outputDir.isEmpty() && a.reportFile.isEmpty() &&
              a.settingsFile.isEmpty());
}

TEST(CliArguments, EveryOptionReachesItsField) {
  const ConvertArguments a = Convert(
      {"--output-dir", "out",     "--calibration", "--settings", "my.Ini",       "--white", "adaptive",
       "--despeckle",  "12",      "--unit",        "cm",         "-j",           "3",       "--skip-existing",
       "--report",     "r.jsonl", "--shard",       "2/5",        "--files-from", "-",       "-q",
       "a.tif"});
  EXPECT_EQ(a.outputDir, "out");
  EXPECT_EQ(a.correction, CorrectionSource::Calibration);
  EXPECT_EQ(a.settingsFile, "my.Ini");
  EXPECT_EQ(a.white, (WhiteRule{WhiteRuleKind::Adaptive}));
  EXPECT_EQ(a.speckSize, 12);
  EXPECT_EQ(Convert({"--despeckle", "auto", "a.tif"}).speckSize, kSpeckSizeFromSheet);
  EXPECT_EQ(a.unit, DrawingUnit::Centimetre);
  EXPECT_EQ(a.jobs, 3);
  EXPECT_TRUE(a.skipExisting);
  EXPECT_EQ(a.reportFile, "r.jsonl");
  EXPECT_EQ(a.shard, (Shard{2, 5}));
  EXPECT_EQ(a.filesFrom, "-");
  EXPECT_TRUE(a.quiet);

  const ConvertArguments b = Convert({"-o", "plan.dwg", "--calibration-of", "/scans/one.tif", "--white",
                                      "140", "--unit", "none", "plan.tif"});
  EXPECT_EQ(b.outputFile, "plan.dwg");
  EXPECT_EQ(b.correction, CorrectionSource::CalibrationOf);
  EXPECT_EQ(b.calibrationImage, "/scans/one.tif");
  EXPECT_EQ(b.white, (WhiteRule{WhiteRuleKind::Fixed, 140}));
  EXPECT_EQ(b.unit, DrawingUnit::None);
  EXPECT_EQ(Convert({"--trace", "centerline", "a.tif"}).output, OutputMode::Centerline);
  EXPECT_EQ(Convert({"--trace=runs", "a.tif"}).output, OutputMode::Runs);
  EXPECT_EQ(Convert({"a.tif"}).readText, std::nullopt) << "unset: --calibration takes the stored one";
  EXPECT_EQ(Convert({"a.tif"}).text.languages, "jpn+eng");
  EXPECT_EQ(Convert({"--text", "none", "a.tif"}).readText, false);
  const ConvertArguments t =
      Convert({"--trace", "centerline", "--text", "read", "--text-languages", "eng", "a.tif"});
  EXPECT_EQ(t.readText, true);
  EXPECT_EQ(t.text.languages, "eng");
  EXPECT_EQ(Convert({"--calibration", "--text", "read", "a.tif"}).readText, true)
      << "the stored mode may trace";
  EXPECT_EQ(Convert({"a.tif"}).layers, std::nullopt) << "unset: --calibration takes the stored one";
  EXPECT_EQ(Convert({"--trace", "centerline", "--layers", "pen", "a.tif"}).layers, LayerMode::Pen);
  EXPECT_EQ(Convert({"--trace", "centerline", "--layers=none", "a.tif"}).layers, LayerMode::None);
  EXPECT_EQ(Convert({"--calibration", "--layers", "pen", "a.tif"}).layers, LayerMode::Pen);
  EXPECT_EQ(Convert({"--trace", "centerline", "--layers", "colour", "a.tif"}).layers, LayerMode::Colour);
  EXPECT_EQ(Convert({"--calibration", "--layers", "pen+colour", "a.tif"}).layers, LayerMode::PenAndColour);

  EXPECT_EQ(Convert({"--mm", "a.tif"}).correction, CorrectionSource::Millimetres);
  EXPECT_EQ(Convert({"--mm", "--unit", "mm", "a.tif"}).unit, DrawingUnit::Millimetre);
  EXPECT_EQ(Convert({"--white", "auto", "a.tif"}).white, (WhiteRule{WhiteRuleKind::Automatic}));
  EXPECT_EQ(Convert({"--white=exact", "a.tif"}).white, (WhiteRule{WhiteRuleKind::Exact}));
  EXPECT_EQ(Convert({"--white", "local", "a.tif"}).white, (WhiteRule{WhiteRuleKind::Local}));
  for (const int p : {1, 15, 30, 50}) {
    WhiteRule adaptive{WhiteRuleKind::Adaptive};
    adaptive.percent = p;
    EXPECT_EQ(Convert({"--white", QStringLiteral("adaptive:%1").arg(p), "a.tif"}).white, adaptive) << p;
  }
  EXPECT_EQ(Convert({"--files-from", "list.txt"}).filesFrom, "list.txt") << "a list alone names the images";
  EXPECT_EQ(Convert({"--", "-odd.tif"}).images, QStringList{"-odd.tif"});
}

TEST(CliArguments, CoefficientsReadAsTheSettingsFileReadsThem) {
  const ConvertArguments a = Convert({"--coefficients", "-0.5, 1E-5,.25,3.,+2,-1e2,0,1234.5678", "a.tif"});
  EXPECT_EQ(a.correction, CorrectionSource::Coefficients);
  EXPECT_EQ(a.coefficients,
            (Transform{TransformKind::Bilinear, {-0.5, 1e-5, 0.25, 3.0, 2.0, -100.0, 0.0, 1234.5678}}));
  EXPECT_EQ(Convert({"--coefficients=1,0,0,0,0,1,0,0", "a.tif"}).coefficients.values, kIdentityCoefficients);
}

// Every option the parser takes: a help text that misses one fails, and so
// does one that names an option the parser refuses.
TEST(CliArguments, HelpTextsNameEveryOption) {
  const QStringList convertOptions = {
      "--output",        "--output-dir", "--coefficients", "--calibration-of", "--calibration", "--mm",
      "--settings",      "--white",      "--despeckle",    "--unit",           "--trace",       "--jobs",
      "--skip-existing", "--report",     "--shard",        "--files-from",     "--quiet",       "--help",
      "--points",        "--transform",  "--text",         "--text-languages", "--layers"};
  const QString convertHelp = parse({"convert", "--help"}).text;
  for (const QString& option : convertOptions)
    EXPECT_TRUE(convertHelp.contains(option)) << option.toStdString();
  EXPECT_TRUE(convertHelp.startsWith("Usage: rastline2 convert [OPTIONS] IMAGE...\n"));
  for (const char* word :
       {"exact", "auto", "adaptive", "adaptive:P", "local", "K/N", "A,B,C,D,E,F,G,H", "Exit status"})
    EXPECT_TRUE(convertHelp.contains(QString::fromUtf8(word))) << word;

  const QRegularExpression optionName(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
  QSet<QString> named;
  for (const auto& m : optionName.globalMatch(convertHelp)) named.insert(m.captured());
  EXPECT_EQ(named, QSet<QString>(convertOptions.begin(), convertOptions.end()));

  const QString mainHelp = parse({"--help"}).text;
  for (const char* word : {"--help", "--version", "convert", "open [IMAGE]"})
    EXPECT_TRUE(mainHelp.contains(QString::fromUtf8(word))) << word;
  EXPECT_TRUE(mainHelp.startsWith("Usage: rastline2\n"));
}

}  // namespace
}  // namespace rl
