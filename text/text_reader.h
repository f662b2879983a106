#pragma once
// The reader of upright strings: Tesseract (libtesseract) over its
// language data as Debian installs it, one line of text a call, with the
// mean confidence of its words (0..100).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fault/fault.h"
#include "text/string_image.h"

namespace tesseract {
class TessBaseAPI;
}

namespace rl::text {

// A language named that has no data file, or names that are no language
// names; the cause names the Debian package to install.
class TextDataError : public Fault {
 public:
  TextDataError(FaultKind kind, const std::string& cause, std::string userText)
      : Fault(kind, cause, std::move(userText)) {}
};

// True for Tesseract language names joined by '+' ("jpn+eng").
bool validLanguages(std::string_view languages);
// The Debian package that holds a language's data: "tesseract-ocr-jpn".
std::string languagePackage(std::string_view language);
// Where the data files are: $TESSDATA_PREFIX, or Debian's folder.
std::string languageDataFolder();
// Throws TextDataError (usage) for names that are none, (file) for a
// language whose data file is missing, naming its package.
void checkLanguageData(const std::string& languages);

struct ReadLine {
  std::string text;  // UTF-8, trimmed
  double confidence = 0.0;
};

// How Tesseract takes the line: with its own layout analysis of a line, or
// as a raw line (which reads some strings the first splits wrongly).
enum class LineMode { Line, RawLine };

// One Tesseract over the languages, for one thread. Where the languages
// hold English and more, each word read as ASCII is read again with the
// English data alone, and kept when that is surer: the Japanese data takes
// figures for others (0 for 9) in strings the English reads right.
class LineReader {
 public:
  // Throws TextDataError (file) for data Tesseract refuses.
  explicit LineReader(const std::string& languages);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  ReadLine read(const GrayImage& image, LineMode mode);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::unique_ptr<tesseract::TessBaseAPI> latin_;  // null: no English besides
};

// The readers of a sheet's strings: one LineReader a thread, made when that
// thread first reads.
class TextReader {
 public:
  // threads 0: one a core. Throws as checkLanguageData, and as LineReader.
  explicit TextReader(const std::string& languages, int threads = 0);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  int threads() const { return static_cast<int>(lines_.size()); }
  // The reader of thread k (0 <= k < threads()); each thread its own k.
  LineReader& line(int k);
  // On the reader of thread 0.
  ReadLine read(const GrayImage& image, LineMode mode = LineMode::Line) { return line(0).read(image, mode); }

 private:
  std::string languages_;
  std::vector<std::unique_ptr<LineReader>> lines_;
};

}  // namespace rl::text
