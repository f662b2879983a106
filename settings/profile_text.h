#pragma once
// Reading and editing the bytes of a Windows profile (INI) text.
//
// A line whose first non-blank character is "[" and which holds a "]" opens
// the section named by the text between them; a line holding "=" is a key of
// the section it stands in: the key is the text before the first "=", the
// value the text after it. Blanks around names and values are not part of
// them; a value wrapped in a pair of quotation marks (" or ') is read without
// them. Names match without regard to letter case, compared as decoded CP932
// text (never byte-wise: trail bytes can be ASCII letters or "]"). When a name
// occurs twice, the first occurrence counts. Other lines (comments, blank
// lines, lines before the first section, broken lines) belong to no key.
//
// An edit changes one line or adds lines; every other byte stays as it was.
// Time is linear in the size of the text.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace rl {

// The stored value of key in section (trimmed and unquoted, not cut to any
// length), or nullopt when the section or the key is missing.
std::optional<QByteArray> findProfileValue(QByteArrayView text, QByteArrayView section, QByteArrayView key);

// One key line of a section as stored: the key trimmed, the value trimmed and
// unquoted, neither decoded.
struct ProfileEntry {
  QByteArray key;
  QByteArray value;
};

// The key lines of section in file order, repeated keys included (the first
// is the one findProfileValue finds); empty when the section is missing.
std::vector<ProfileEntry> findProfileEntries(QByteArrayView text, QByteArrayView section);

// The keys of section in file order (as stored: trimmed, not decoded); empty
// when the section is missing.
std::vector<QByteArray> findProfileKeys(QByteArrayView text, QByteArrayView section);

// One section of a text as stored: its name (trimmed, not decoded) and its
// lines, from the section line up to the next section line.
struct ProfileSection {
  QByteArrayView name;
  QByteArrayView text;
};

// The sections of text in file order, repeated names included, in one pass;
// findProfileValue(section.text, ...) finds what it finds in the whole text
// when section is the first of its name.
std::vector<ProfileSection> splitProfileSections(QByteArrayView text);

// text with key of section set to value:
//  - an existing key line is replaced where it stands, keeping its line end;
//  - a missing key is added right after the last key line of its section (or
//    after the section line when it has none), so that blank lines and
//    comments that close the section stay after it;
//  - a missing section is added, with the key, at the end of the text.
// New lines take the text's prevailing line end (CR LF when there is none or
// a tie). A text without a final line end still ends without one.
// section, key and value must be single-line and in their stored forms.
QByteArray setProfileValue(QByteArrayView text, QByteArrayView section, QByteArrayView key,
                           QByteArrayView value);

}  // namespace rl
