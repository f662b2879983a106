/*
 * Finds and edits sections and keys directly in the bytes of a profile text, without building a
 * model of it. LineReader cuts the text into lines, parse tells what each line is, and NameMatcher
 * compares names; the lookups, the splitter and locate are loops over these pieces. parse returns
 * views into the caller's text, and splitProfileSections passes such views on, so its result must
 * not outlive that text, while the find functions return copies. setProfileValue has locate find
 * the spot, then joins the untouched bytes around the new line.
 */
#include "settings/profile_text.h"

#include <QString>
#include <utility>

#include "settings/cp932.h"

namespace rl {
namespace {

// One line of the text: [start, contentEnd) is its content, [contentEnd, end)
// its line end ("", "\n" or "\r\n").
struct Line {
  qsizetype start = 0;
  qsizetype contentEnd = 0;
  qsizetype end = 0;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  QByteArrayView name;   // section name or key
  QByteArrayView value;  // key lines only
};

// CR counts as a blank, so one left in a line's content is dropped with the blanks: "a=1\r\r\n"
// has the content "a=1\r" and the value "1".
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

QByteArrayView Trimmed(QByteArrayView bytes) {
  qsizetype from = 0;
  qsizetype to = bytes.size();
  while (from < to && isBlank(bytes[from])) ++from;
  while (to > from && isBlank(bytes[to - 1])) --to;
  return bytes.sliced(from, to - from);
}

QByteArrayView unquoted(QByteArrayView value) {
  // The size test keeps a lone quotation mark from serving as both ends of a pair. One pair is
  // taken off, and blanks inside it stay, since trimming came before.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.sliced(1, value.size() - 2);
  return value;
}

ParsedLine parse(QByteArrayView content) {
  const QByteArrayView trimmed = Trimmed(content);
  if (trimmed.startsWith('[')) {
    // Steps by whole characters, because 5D can also be the second byte of a double-byte character
    // and would end the name too early. In "[ab]" the bracket is at 3 and the name is the 2 bytes
    // from 1.
    for (qsizetype pos = 1; pos < trimmed.size(); pos += cp932CharLength(trimmed, pos))
      if (trimmed[pos] == ']') return {LineKind::Section, Trimmed(trimmed.sliced(1, pos - 1)), {}};
    // A line that opens with "[" but has no "]" is not a key line either, even when it holds "=".
    return {};
  }
  // "=" (3D) is never a trail byte, so a plain search is safe.
  const qsizetype eq = trimmed.indexOf('=');
  if (eq < 0) return {};
  // The first "=" divides the line: "a=b=c" is the key "a" with the value "b=c".
  return {LineKind::Key, Trimmed(trimmed.first(eq)), unquoted(Trimmed(trimmed.sliced(eq + 1)))};
}

// Walks the lines of a text in order.
class LineReader {
 public:
  explicit LineReader(QByteArrayView text) : text_(text) {}

  bool next(Line& line) {
    if (pos_ >= text_.size()) return false;
    line.start = pos_;
    const qsizetype lf = text_.indexOf('\n', pos_);
    if (lf < 0) {
      line.contentEnd = line.end = text_.size();
    } else {
      line.end = lf + 1;
      // With lf equal to pos_ the byte before it belongs to the previous line or lies before the
      // text, so it is not looked at. "a\r\n" from 0 gives lf 2, contentEnd 1 and end 3.
      line.contentEnd = (lf > pos_ && text_[lf - 1] == '\r') ? lf - 1 : lf;
      if (line.contentEnd == lf)
        ++lfCount_;
      else
        ++crlfCount_;
    }
    pos_ = line.end;
    return true;
  }

  QByteArrayView Content(const Line& line) const {
    return text_.sliced(line.start, line.contentEnd - line.start);
  }

  // Counts only the lines read so far, so it speaks for the whole text once next() has returned
  // false.
  QByteArrayView LineEnd() const { return lfCount_ > crlfCount_ ? "\n" : "\r\n"; }

 private:
  QByteArrayView text_;
  qsizetype pos_ = 0;
  qsizetype lfCount_ = 0;
  qsizetype crlfCount_ = 0;
};

// Case-insensitive name match on the decoded text.
class NameMatcher {
 public:
  // Keeps a view of name, whose bytes must therefore outlive the matcher.
  explicit NameMatcher(QByteArrayView name) : bytes_(name), text_(decodeCp932(name)) {}
  bool matches(QByteArrayView candidate) const {
    if (candidate == bytes_) return true;
    return QString::compare(decodeCp932(candidate), text_, Qt::CaseInsensitive) == 0;
  }

 private:
  QByteArrayView bytes_;
  QString text_;
};

// Where a key of a section stands, found in one pass.
struct KeyPlace {
  bool sectionFound = false;
  Line sectionLine;
  bool keyFound = false;
  Line keyLine;
  ParsedLine keyParsed;
  Line lastKeyLine;  // the section line while the section has no key lines
  // Covers the whole text only when locate was called with wantLineEnd; after an early stop it
  // rests on the lines read until then.
  QByteArrayView lineEnd;
};

KeyPlace locate(QByteArrayView text, QByteArrayView section, QByteArrayView key, bool wantLineEnd) {
  const NameMatcher sectionMatch(section);
  const NameMatcher keyMatch(key);
  LineReader reader(text);
  KeyPlace place;
  Line line;
  bool inSection = false;
  bool done = false;
  while (reader.next(line)) {
    if (done) continue;  // only counting line ends from here on
    const ParsedLine parsed = parse(reader.Content(line));
    if (parsed.kind == LineKind::Section) {
      // Any section line ends the section, even one that repeats its name, so keys under a later
      // repetition are not found.
      if (inSection) {
        done = true;
        if (!wantLineEnd) break;
        continue;
      }
      if (sectionMatch.matches(parsed.name)) {
        inSection = true;
        place.sectionFound = true;
        // Starting lastKeyLine at the section line gives setProfileValue a place to insert when
        // the section has no key lines.
        place.sectionLine = place.lastKeyLine = line;
      }
    } else if (inSection && parsed.kind == LineKind::Key) {
      place.lastKeyLine = line;
      if (keyMatch.matches(parsed.name)) {
        place.keyFound = true;
        place.keyLine = line;
        place.keyParsed = parsed;
        done = true;
        if (!wantLineEnd) break;
      }
    }
  }
  place.lineEnd = reader.LineEnd();
  return place;
}

}  // namespace

std::vector<ProfileSection> splitProfileSections(QByteArrayView text) {
  std::vector<ProfileSection> sections;
  LineReader reader(text);
  Line line;
  while (reader.next(line)) {
    const ParsedLine parsed = parse(reader.Content(line));
    if (parsed.kind != LineKind::Section) continue;
    if (!sections.empty()) {
      ProfileSection& last = sections.back();
      // A section is first stored as running to the end of the text and cut when the next one
      // starts; the pointer difference recovers its offset. In "[a]\nx=1\n[b]\n" the second starts
      // at 8, so the first becomes 8 bytes long.
      last.text = text.sliced(last.text.data() - text.data(), line.start - (last.text.data() - text.data()));
    }
    sections.push_back({parsed.name, text.sliced(line.start)});
  }
  return sections;
}

std::optional<QByteArray> findProfileValue(QByteArrayView text, QByteArrayView section, QByteArrayView key) {
  const KeyPlace place = locate(text, section, key, false);
  if (!place.keyFound) return std::nullopt;
  return place.keyParsed.value.toByteArray();
}

std::vector<ProfileEntry> findProfileEntries(QByteArrayView text, QByteArrayView section) {
  const NameMatcher sectionMatch(section);
  LineReader reader(text);
  std::vector<ProfileEntry> entries;
  Line line;
  bool inSection = false;
  while (reader.next(line)) {
    const ParsedLine parsed = parse(reader.Content(line));
    if (parsed.kind == LineKind::Section) {
      if (inSection) break;
      inSection = sectionMatch.matches(parsed.name);
    } else if (inSection && parsed.kind == LineKind::Key) {
      entries.push_back({parsed.name.toByteArray(), parsed.value.toByteArray()});
    }
  }
  return entries;
}

std::vector<QByteArray> findProfileKeys(QByteArrayView text, QByteArrayView section) {
  std::vector<QByteArray> keys;
  for (ProfileEntry& entry : findProfileEntries(text, section)) keys.push_back(std::move(entry.key));
  return keys;
}

QByteArray setProfileValue(QByteArrayView text, QByteArrayView section, QByteArrayView key,
                           QByteArrayView value) {
  const KeyPlace place = locate(text, section, key, true);
  const QByteArrayView eol = place.lineEnd;
  QByteArray keyLine;
  keyLine.reserve(key.size() + value.size() + 1);
  keyLine.append(key).append('=').append(value);

  QByteArray out;
  // The 8 covers two brackets and two line ends, at most 6 bytes, so the appends need no second
  // allocation.
  out.reserve(text.size() + keyLine.size() + section.size() + 8);
  if (place.keyFound) {
    // The old content goes as a whole, with any indentation and quotation marks; its line end is
    // in the part copied after it.
    out.append(text.first(place.keyLine.start)).append(keyLine).append(text.sliced(place.keyLine.contentEnd));
    return out;
  }

  QByteArray added;
  qsizetype at = text.size();
  if (place.sectionFound) {
    at = place.lastKeyLine.end;
    added = keyLine;
  } else {
    added.append('[').append(section).append(']').append(eol).append(keyLine);
  }
  // The added lines end as the line before them did; a text that ended
  // without a line end still does.
  const bool afterUnterminated = at == text.size() && !text.isEmpty() && !text.endsWith('\n');
  // Adding y=2 to "[a]\nx=1" puts the line end in front and gives "[a]\nx=1\ny=2". An empty text
  // takes the other branch, so its new lines are all terminated.
  if (afterUnterminated)
    added.prepend(eol.toByteArray());
  else
    added.append(eol);
  out.append(text.first(at)).append(added).append(text.sliced(at));
  return out;
}

}  // namespace rl
