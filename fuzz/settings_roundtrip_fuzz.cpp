// Settings file round trip. The input gives a settings file's bytes and a few
// writes (arbitrary Unicode names and values). After each write:
//  - the written key reads back exactly, in bytes and through IniFile;
//  - every other section/key found in the file reads as before;
//  - the section's key list is the old one with the key replaced or appended;
//  - the bytes change in one line (key replaced) or by inserted lines only.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "fuzz/fuzz_text.h"
#include "settings/cp932.h"
#include "settings/ini_file.h"
#include "settings/number_text.h"
#include "settings/profile_escape.h"
#include "settings/profile_text.h"

namespace rl::fuzz {
namespace {

struct Name {
  QByteArray section;
  QByteArray key;
};

QByteArray trim(QByteArray bytes) {
  while (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.front() == '\t' || bytes.front() == '\r'))
    bytes.remove(0, 1);
  while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\t' || bytes.back() == '\r'))
    bytes.chop(1);
  return bytes;
}

// Section/key pairs of the text by a rough byte-wise reading; they only serve
// as queries, so they need not agree with the engine's own parser. Names that
// no write could produce (a section holding "]", a key holding "=" or opening
// with "[") are left out.
std::vector<Name> namesIn(const QByteArray& text) {
  std::vector<Name> names;
  QByteArray section;
  for (const QByteArray& raw : text.split('\n')) {
    const QByteArray line = trim(raw);
    if (line.startsWith('[') && line.contains(']')) {
      section = trim(line.mid(1, line.indexOf(']') - 1));
    } else if (const qsizetype eq = line.indexOf('='); eq >= 0) {
      const QByteArray key = trim(line.first(eq));
      if (!key.startsWith('[')) names.push_back({section, key});
    }
    if (names.size() >= 24) break;
  }
  return names;
}

// Whether two stored names denote the same one: equal bytes or equal decoded
// text without regard to letter case.
bool sameName(const QByteArray& a, const QByteArray& b) {
  return a == b || QString::compare(decodeCp932(a), decodeCp932(b), Qt::CaseInsensitive) == 0;
}

bool isWritten(const Name& name, const QByteArray& section, const QByteArray& key) {
  return sameName(name.section, section) && sameName(name.key, key);
}

// Where two byte texts differ: [prefix, a.size() - suffix) in a and
// [prefix, b.size() - suffix) in b.
std::pair<QByteArray, QByteArray> middles(const QByteArray& a, const QByteArray& b) {
  qsizetype prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  return {a.mid(prefix, a.size() - prefix - suffix), b.mid(prefix, b.size() - prefix - suffix)};
}

// A name of the text, if a write could have produced it, or a new one.
QByteArray pickStoredName(FuzzedDataProvider& in, const std::vector<Name>& names, ProfileField field) {
  if (!names.empty() && in.ConsumeBool()) {
    const Name& n = names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
    const QByteArray& name = field == ProfileField::Section ? n.section : n.key;
    if (encodeProfileText(decodeCp932(name), field) == name) return name;
  }
  return encodeProfileText(makeText(in, 12), field);
}

// One write on the bytes level.
QByteArray checkSetValue(FuzzedDataProvider& in, const QByteArray& text) {
  const std::vector<Name> names = namesIn(text);
  const QByteArray section = pickStoredName(in, names, ProfileField::Section);
  const QByteArray key = pickStoredName(in, names, ProfileField::Key);
  const QByteArray value = encodeProfileText(makeText(in, 24), ProfileField::Value);

  std::vector<std::optional<QByteArray>> before;
  for (const Name& n : names) before.push_back(findProfileValue(text, n.section, n.key));
  const bool existed = findProfileValue(text, section, key).has_value();
  const std::vector<QByteArray> keysBefore = findProfileKeys(text, section);
  for (const QByteArray& k : keysBefore) RL_FUZZ_CHECK(findProfileValue(text, section, k), dump(k));

  const QByteArray out = setProfileValue(text, section, key, value);
  const std::optional<QByteArray> back = findProfileValue(out, section, key);
  RL_FUZZ_CHECK(back && *back == value, dump(section) + QStringLiteral(" | ") + dump(key) +
                                            QStringLiteral(" | ") + dump(value) + QStringLiteral(" / ") +
                                            dump(back.value_or("<none>")) + QStringLiteral("\n  in ") +
                                            dump(out));
  for (size_t i = 0; i < names.size(); ++i) {
    if (isWritten(names[i], section, key)) continue;
    RL_FUZZ_CHECK(findProfileValue(out, names[i].section, names[i].key) == before[i],
                  dump(names[i].section) + QStringLiteral(" / ") + dump(names[i].key));
  }

  // The section's keys: the same, with the written one replaced or appended.
  const std::vector<QByteArray> keysAfter = findProfileKeys(out, section);
  if (existed) {
    RL_FUZZ_CHECK(keysAfter.size() == keysBefore.size(), dump(key));
    for (size_t i = 0; i < keysAfter.size(); ++i)
      RL_FUZZ_CHECK(keysAfter[i] == keysBefore[i] || (keysAfter[i] == key && sameName(keysBefore[i], key)),
                    dump(keysBefore[i]) + QStringLiteral(" -> ") + dump(keysAfter[i]));
  } else {
    std::vector<QByteArray> expected = keysBefore;
    expected.push_back(key);
    RL_FUZZ_CHECK(keysAfter == expected, dump(key));
  }

  const auto [removed, added] = middles(text, out);
  if (existed) {
    RL_FUZZ_CHECK(!removed.contains('\n') && !added.contains('\n'), dump(removed) + " -> " + dump(added));
  } else {
    RL_FUZZ_CHECK(removed.isEmpty(), dump(removed));
    const qsizetype newLines = added.count('\n');
    RL_FUZZ_CHECK(newLines == 1 || newLines == 2, dump(added));
  }
  return out;
}

QString Missing() { return QString(QChar(0xD800)); }  // no stored value decodes to a lone surrogate

// One write through IniFile on a real file.
void checkIniWrite(FuzzedDataProvider& in, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const std::vector<Name> names = namesIn(file.readAll());
  file.close();

  auto pickName = [&](ProfileField field) {
    if (!names.empty() && in.ConsumeBool()) {
      const Name& n = names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
      return decodeCp932(field == ProfileField::Section ? n.section : n.key);
    }
    return makeText(in, 12);
  };
  const QString section = pickName(ProfileField::Section);
  const QString key = pickName(ProfileField::Key);
  const QString value = makeText(in, 24);

  IniFile ini(path);
  std::vector<QString> before;
  for (const Name& n : names)
    before.push_back(ini.ReadString(decodeCp932(n.section), decodeCp932(n.key), Missing()));

  ini.WriteString(section, key, value);
  // Blanks around a value are no part of it and are not stored.
  qsizetype from = 0;
  qsizetype to = value.size();
  while (from < to && (value[from] == u' ' || value[from] == u'\t')) ++from;
  while (to > from && (value[to - 1] == u' ' || value[to - 1] == u'\t')) --to;
  const QString stored = value.sliced(from, to - from);
  const QString back = ini.ReadString(section, key, Missing());
  RL_FUZZ_CHECK(back == stored, dump(value) + QStringLiteral(" / ") + dump(back));
  RL_FUZZ_CHECK(ini.ReadInteger(section, key, -7) == textToInt(stored).value_or(-7), dump(value));
  const double f = ini.ReadFloat(section, key, 0.25);
  const double expected = textToFloat(stored).value_or(0.25);
  RL_FUZZ_CHECK(f == expected, dump(value));

  const QByteArray storedSection = encodeProfileText(section, ProfileField::Section);
  const QByteArray storedKey = encodeProfileText(key, ProfileField::Key);
  for (size_t i = 0; i < names.size(); ++i) {
    const QString s = decodeCp932(names[i].section);
    const QString k = decodeCp932(names[i].key);
    const Name stored{encodeProfileText(s, ProfileField::Section), encodeProfileText(k, ProfileField::Key)};
    if (isWritten(stored, storedSection, storedKey)) continue;
    RL_FUZZ_CHECK(ini.ReadString(s, k, Missing()) == before[i], dump(s) + QStringLiteral(" / ") + dump(k));
  }
}

}  // namespace
}  // namespace rl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rl::fuzz;
  FuzzedDataProvider in(data, size);
  QByteArray text = QByteArray::fromStdString(in.ConsumeRandomLengthString(4096));
  const QByteArray original = text;

  const int bytesWrites = in.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < bytesWrites; ++i) text = checkSetValue(in, text);

  static const QString path = scratchFile("settings.Ini");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(original);
  }
  const int fileWrites = in.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < fileWrites; ++i) checkIniWrite(in, path);
  return 0;
}
