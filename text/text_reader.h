#pragma once
// The reader of one upright string: Tesseract (libtesseract) over its
// language data as Debian installs it, one line of text a call, with the
// mean confidence of its words (0..100). One reader serves one thread.
#include <memory>
#include <string>
#include <string_view>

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

class TextReader {
 public:
  // Throws as checkLanguageData, and TextDataError (file) for data
  // Tesseract refuses.
  explicit TextReader(const std::string& languages);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  ReadLine read(const GrayImage& image, LineMode mode = LineMode::Line);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace rl::text
