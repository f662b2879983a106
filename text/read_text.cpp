#include "text/read_text.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "text/string_image.h"
#include "text/text_strings.h"

namespace rl::text {
namespace {

// Strings a thread should have to read before another is worth its start
// (a reader loads its language data first).
constexpr std::size_t kStringsPerThread = 8;

// The surest reading of a string over its directions, modes and heights,
// stopping at the first one sure enough.
ReadString bestReading(const GlyphSet& set, const TextString& string, LineReader& reader) {
  ReadString best;
  std::int32_t largest = 0;
  for (const std::int32_t i : string.glyphs) largest = std::max(largest, set.glyphs[i].side());
  for (const double readingHeight : kReadingHeights) {
    for (const LineMode mode : {LineMode::Line, LineMode::RawLine}) {
      if (best.confidence >= kMinConfidence) return best;
      for (const double angle : string.angles) {
        const StringFrame frame = frameOf(set, string, angle);
        // A turn that lays the string's glyphs on their side reads line
        // work as text as often as not.
        if (frame.height() < 0.5 * largest) continue;
        const ReadLine line = reader.read(uprightImage(set, string, frame, readingHeight), mode);
        if (line.text.empty() || line.confidence <= best.confidence) continue;
        best = {TextEntity{frame.insertion(), frame.capHeight, angle, line.text}, frame.uMax - frame.uMin,
                line.confidence};
      }
    }
  }
  return best;
}

// Every string's best reading, in the strings' order whatever the threads:
// each thread takes the next string not yet taken into its own slot. The
// calling thread is thread 0, the one that asks whether to stop.
std::vector<ReadString> readAll(const GlyphSet& set, const std::vector<TextString>& strings,
                                TextReader& reader, const StopCheck* stop) {
  std::vector<ReadString> readings(strings.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto work = [&](int k) {
    for (std::size_t i; !failed && (i = next++) < strings.size();) {
      throwIfStopped(stop);
      readings[i] = bestReading(set, strings[i], reader.line(k));
    }
  };
  const int threads =
      static_cast<int>(std::clamp<std::size_t>(strings.size() / kStringsPerThread, 1, reader.threads()));
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
  const auto guarded = [&](int k) {
    // Tesseract's own parallel loops stay on the thread that reads: the
    // strings keep every core busy, and loops that each asked for all the
    // cores from every thread would spin against each other.
    omp_set_max_active_levels(0);
    try {
      work(k);
    } catch (...) {
      errors[static_cast<std::size_t>(k)] = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::jthread> helpers;
  for (int k = 1; k < threads; ++k) helpers.emplace_back(guarded, k);
  guarded(0);
  helpers.clear();  // joins
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
  return readings;
}

}  // namespace

std::vector<ReadString> readText(SheetBits& sheet, TextReader& reader, const StopCheck* stop) {
  const GlyphSet set = findGlyphs(sheet, stop);
  const std::vector<TextString> strings = groupStrings(set);
  std::vector<ReadString> readings = readAll(set, strings, reader, stop);
  std::vector<ReadString> found;
  for (std::size_t s = 0; s < strings.size(); ++s) {
    if (readings[s].confidence < kMinConfidence) continue;
    for (const std::int32_t i : strings[s].glyphs)
      for (const GlyphRun& r : set.glyphs[i].runs) sheet.clearRun(r.y, r.first, r.last);
    found.push_back(std::move(readings[s]));
  }
  return found;
}

}  // namespace rl::text
