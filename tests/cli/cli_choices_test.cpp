// Every choice's table read back through the parsers that use it: each
// value's stored text reads as that value and is written so again, its word
// on the command line gives the same value, and convert's help and errors
// name every word.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "cli/cli_arguments.h"
#include "record/choices.h"

namespace rl {
namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The help with its wrapped lines joined, so a phrase may run across a break.
QString convertHelp() {
  const CommandLine c = parseCommandLine({"rastline2", "convert", "--help"});
  return c.text.simplified();
}

ConvertArguments convertWith(const QString& option, const QString& word, QStringList more = {}) {
  const CommandLine c =
      parseCommandLine(QStringList{"rastline2", "convert", option, word} + more + QStringList{"a.tif"});
  EXPECT_EQ(c.action, CommandAction::Convert)
      << option.toStdString() << " " << word.toStdString() << ": " << c.text.toStdString();
  return c.convert;
}

QString usageErrorWith(const QString& option, const QString& word, QStringList more = {}) {
  const CommandLine c =
      parseCommandLine(QStringList{"rastline2", "convert", option, word} + more + QStringList{"a.tif"});
  EXPECT_EQ(c.action, CommandAction::UsageError) << option.toStdString() << " " << word.toStdString();
  return c.text;
}

// Distinct stored texts and words, each word in the help and in the error for
// a word no row has.
template <typename Value>
void expectWordsShown(ChoiceTable<Value> table, const QString& option, QStringList more = {}) {
  QSet<QString> stored, words;
  const QString help = convertHelp();
  const QString error = usageErrorWith(option, "no-such-word", more);
  for (const Choice<Value>& c : table) {
    stored.insert(text(c.stored));
    words.insert(text(c.word));
    const QRegularExpression whole("(?<![\\w-])" + QRegularExpression::escape(text(c.word)) + "(?![\\w-])");
    EXPECT_TRUE(help.contains(whole)) << option.toStdString() << "'s help lacks " << c.word;
    EXPECT_TRUE(error.contains(whole)) << error.toStdString() << " lacks " << c.word;
    if (!c.help.empty()) {
      EXPECT_TRUE(help.contains(text(c.help).simplified())) << c.help;
    }
  }
  EXPECT_EQ(words.size(), static_cast<qsizetype>(table.size())) << option.toStdString();
  if (option != "--text") {  // --text is not stored
    EXPECT_EQ(stored.size(), static_cast<qsizetype>(table.size())) << option.toStdString();
  }
}

TEST(ChoiceTables, OutputModeStoredAndWordRoundTrip) {
  for (const Choice<OutputMode>& c : outputModeChoices()) {
    EXPECT_EQ(outputModeText(c.value), text(c.stored));
    EXPECT_EQ(parseOutputMode(text(c.stored)), c.value);
    // Each spelling is its own: the stored text is no word, the word no stored text.
    EXPECT_EQ(parseOutputMode(text(c.word)), std::nullopt) << c.word;
    EXPECT_EQ(convertWith("--trace", text(c.word)).output, c.value);
    EXPECT_EQ(usageErrorWith("--trace", text(c.stored)),
              QStringLiteral("--trace takes runs or centerline, not '%1'").arg(text(c.stored)));
  }
  expectWordsShown(outputModeChoices(), "--trace");
}

TEST(ChoiceTables, DrawingUnitStoredAndWordRoundTrip) {
  for (const Choice<DrawingUnit>& c : drawingUnitChoices()) {
    EXPECT_EQ(drawingUnitText(c.value), text(c.stored));
    EXPECT_EQ(parseDrawingUnit(text(c.stored)), c.value);
    EXPECT_EQ(parseDrawingUnit(text(c.stored).toUpper() + " "), c.value);
    EXPECT_EQ(convertWith("--unit", text(c.word)).unit, c.value);
    EXPECT_EQ(convertWith("--unit", text(c.word).toUpper()).unit, c.value);
  }
  EXPECT_EQ(parseDrawingUnit("none"), std::nullopt);  // the word, never stored
  expectWordsShown(drawingUnitChoices(), "--unit");
}

TEST(ChoiceTables, TransformStoredAsTheLabelAndWordRoundTrip) {
  for (const Choice<TransformKind>& c : transformChoices()) {
    EXPECT_EQ(transformLabel(c.value), std::string(c.stored));
    EXPECT_EQ(parseTransformLabel(c.stored), c.value);
    EXPECT_EQ(parseTransformName(text(c.word)), c.value);
    EXPECT_EQ(convertWith("--transform", text(c.word), {"--points", "p.csv"}).transform, c.value);
  }
  expectWordsShown(transformChoices(), "--transform", {"--points", "p.csv"});
}

TEST(ChoiceTables, WhiteRuleAndSpeckWordsRoundTrip) {
  for (const Choice<WhiteRuleKind>& c : whiteRuleWordChoices()) {
    EXPECT_EQ(whiteRuleText(WhiteRule{c.value}), text(c.stored));
    ASSERT_TRUE(parseWhiteRule(text(c.stored)));
    EXPECT_EQ(parseWhiteRule(text(c.stored))->kind, c.value);
    EXPECT_EQ(convertWith("--white", text(c.word)).white, WhiteRule{c.value});
  }
  expectWordsShown(whiteRuleWordChoices(), "--white");
  // Every kind once, in the order the help and the window list them, each
  // with its gloss in the help and a label for its button.
  const std::vector<WhiteRuleKind> kinds(whiteRuleKinds().begin(), whiteRuleKinds().end());
  EXPECT_EQ(kinds,
            (std::vector<WhiteRuleKind>{WhiteRuleKind::Exact, WhiteRuleKind::Fixed, WhiteRuleKind::Automatic,
                                        WhiteRuleKind::Adaptive, WhiteRuleKind::Local}));
  for (const WhiteRuleKind kind : kinds) {
    const Choice<WhiteRuleKind>& c = whiteRuleChoice(kind);
    EXPECT_EQ(c.value, kind);
    EXPECT_TRUE(convertHelp().contains(text(c.help).simplified())) << c.help;
    EXPECT_NE(c.label, nullptr) << c.word;
  }
  for (const Choice<int>& c : speckSizeWordChoices()) {
    EXPECT_EQ(speckSizeText(c.value), text(c.stored));
    EXPECT_EQ(parseSpeckSize(text(c.stored)), c.value);
    EXPECT_EQ(convertWith("--despeckle", text(c.word)).speckSize, c.value);
  }
  expectWordsShown(speckSizeWordChoices(), "--despeckle");
}

TEST(ChoiceTables, TextWordsRoundTrip) {
  for (const Choice<bool>& c : textReadChoices())
    EXPECT_EQ(convertWith("--text", text(c.word), {"--trace", "centerline"}).readText, c.value);
  expectWordsShown(textReadChoices(), "--text", {"--trace", "centerline"});
}

// Each layer mode stored and read back, its word on the command line.
TEST(ChoiceTables, LayerModeStoredAndWordRoundTrip) {
  for (const Choice<LayerMode>& c : layerModeChoices()) {
    EXPECT_EQ(layerModeText(c.value), text(c.stored));
    EXPECT_EQ(parseLayerMode(text(c.stored)), c.value);
    EXPECT_EQ(parseLayerMode(text(c.word)), std::nullopt) << c.word;  // words are not stored
    EXPECT_EQ(convertWith("--layers", text(c.word), {"--trace", "centerline"}).layers, c.value);
  }
  EXPECT_EQ(parseLayerMode(""), LayerMode::None);  // missing reads as none
  expectWordsShown(layerModeChoices(), "--layers", {"--trace", "centerline"});
}

// Overrides replace what is set and leave the rest.
TEST(ChoiceTables, ReadingOverridesApplyOnlyWhatIsSet) {
  const ReadingOptions stored{WhiteRule{WhiteRuleKind::Fixed, 140}, 7, DrawingUnit::Centimetre,
                              OutputMode::Centerline};
  ReadingOptions none = stored;
  ReadingOverrides{}.apply(none);
  EXPECT_EQ(none, stored);
  ReadingOptions some = stored;
  ReadingOverrides overrides;
  overrides.speckSize = 0;
  overrides.output = OutputMode::Runs;
  overrides.readText = true;
  overrides.layers = LayerMode::Pen;
  overrides.apply(some);
  EXPECT_EQ(some, (ReadingOptions{WhiteRule{WhiteRuleKind::Fixed, 140}, 0, DrawingUnit::Centimetre,
                                  OutputMode::Runs, true, LayerMode::Pen}));
}

}  // namespace
}  // namespace rl
