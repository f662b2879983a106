#include "text/read_text.h"

#include <algorithm>

#include "text/string_image.h"
#include "text/text_strings.h"

namespace rl::text {

std::vector<ReadString> readText(SheetBits& sheet, TextReader& reader, const StopCheck* stop) {
  const GlyphSet set = findGlyphs(sheet, stop);
  std::vector<ReadString> found;
  for (const TextString& string : groupStrings(set)) {
    throwIfStopped(stop);
    ReadString best;
    std::int32_t largest = 0;
    for (const std::int32_t i : string.glyphs) largest = std::max(largest, set.glyphs[i].side());
    for (const double readingHeight : kReadingHeights) {
      for (const LineMode mode : {LineMode::Line, LineMode::RawLine}) {
        if (best.confidence >= kMinConfidence) break;
        for (const double angle : string.angles) {
          const StringFrame frame = frameOf(set, string, angle);
          // A turn that lays the string's glyphs on their side reads line
          // work as text as often as not.
          if (frame.height() < 0.5 * largest) continue;
          const ReadLine line = reader.read(uprightImage(set, string, frame, readingHeight), mode);
          if (line.text.empty() || line.confidence <= best.confidence) continue;
          best = {TextEntity{frame.insertion(), frame.height(), angle, line.text}, frame.uMax - frame.uMin,
                  line.confidence};
        }
      }
    }
    if (best.confidence < kMinConfidence) continue;
    for (const std::int32_t i : string.glyphs)
      for (const GlyphRun& r : set.glyphs[i].runs) sheet.clearRun(r.y, r.first, r.last);
    found.push_back(std::move(best));
  }
  return found;
}

}  // namespace rl::text
