#pragma once
// One table per thing the user chooses: each value with the text the
// settings file stores, the command line's word, the phrase the help gives
// it and the window's label. Every reader and writer of a choice goes through its table, so a
// new value is one new row.
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <string_view>

namespace rl {

template <typename Value>
struct Choice {
  Value value;
  std::string_view stored;  // UTF-8, as the settings file holds it
  std::string_view word;    // the command line's word
  std::string_view help;    // the help's gloss after the word; empty: none
  // The window's label, a tr() source of the window that shows it (marked
  // with QT_TRANSLATE_NOOP for lupdate); null: the window shows the stored text.
  const char* label = nullptr;
};

template <typename Value>
using ChoiceTable = std::span<const Choice<Value>>;

// The value whose stored text, or word, is text exactly. Whether blanks or
// case count is the caller's policy: it passes the text as it reads it.
template <typename Value>
std::optional<Value> choiceOfStored(ChoiceTable<Value> table, const QString& text) {
  for (const Choice<Value>& c : table)
    if (text == QString::fromUtf8(c.stored.data(), static_cast<qsizetype>(c.stored.size()))) return c.value;
  return std::nullopt;
}
template <typename Value>
std::optional<Value> choiceOfWord(ChoiceTable<Value> table, const QString& word) {
  for (const Choice<Value>& c : table)
    if (word == QLatin1String(c.word.data(), static_cast<qsizetype>(c.word.size()))) return c.value;
  return std::nullopt;
}

template <typename Value>
const Choice<Value>& choiceOf(ChoiceTable<Value> table, Value value) {
  for (const Choice<Value>& c : table)
    if (c.value == value) return c;
  return table.front();
}

template <typename Value>
QString storedText(ChoiceTable<Value> table, Value value) {
  const std::string_view s = choiceOf(table, value).stored;
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// "a, b or c": each row's word, and with glosses "a (gloss), b or c (gloss)".
QString joinedWords(const QStringList& words);
template <typename Value>
QString choiceWords(ChoiceTable<Value> table, bool glossed = false) {
  QStringList words;
  for (const Choice<Value>& c : table) {
    QString w = QString::fromLatin1(c.word.data(), static_cast<qsizetype>(c.word.size()));
    if (glossed && !c.help.empty())
      w += QStringLiteral(" (%1)").arg(
          QString::fromUtf8(c.help.data(), static_cast<qsizetype>(c.help.size())));
    words << w;
  }
  return joinedWords(words);
}

}  // namespace rl
