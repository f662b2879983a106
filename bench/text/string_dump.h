#pragma once
// Where each truth string's characters went on one sheet: the glyphs in its
// box, the strings they were grouped into (split, joined with another
// string or with line work), every reading tried with its confidence; each
// cut-out the reader saw saved as a PNG.
#include <QJsonObject>
#include <QString>
#include <vector>

#include "tests/text/text_sheet.h"
#include "text/text_reader.h"

namespace rl::bench {

QJsonObject dumpStrings(const text::SheetBits& sheet, const std::vector<testing::PlacedText>& truth,
                        text::TextReader& reader, const QString& cutFolder);

}  // namespace rl::bench
