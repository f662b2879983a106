#include "text/text_reader.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace rl::text {
namespace {

constexpr const char* kDebianDataFolder = "/usr/share/tesseract-ocr/5/tessdata";

bool isWide(unsigned char lead) { return lead >= 0xE0; }  // a UTF-8 lead byte of 3 or more bytes

// The Japanese data reads a space between most CJK characters; Japanese
// text has none there.
std::string withoutWideSpaces(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && !out.empty()) {
      std::size_t lead = out.size() - 1;
      while (lead > 0 && (static_cast<unsigned char>(out[lead]) & 0xC0) == 0x80) --lead;
      std::size_t next = i + 1;
      while (next < text.size() && text[next] == ' ') ++next;
      if (next < text.size() && isWide(static_cast<unsigned char>(out[lead])) &&
          isWide(static_cast<unsigned char>(text[next]))) {
        i = next - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string trimmed(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  std::string line = text.substr(a, b - a);
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return line;
}

}  // namespace

bool validLanguages(std::string_view languages) {
  if (languages.empty() || languages.front() == '+' || languages.back() == '+') return false;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const char c = languages[i];
    if (c == '+') {
      if (languages[i - 1] == '+') return false;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      return false;
    }
  }
  return true;
}

std::string languagePackage(std::string_view language) {
  std::string name = "tesseract-ocr-";
  for (const char c : language)
    name += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string languageDataFolder() {
  const char* prefix = std::getenv("TESSDATA_PREFIX");
  return prefix && *prefix ? prefix : kDebianDataFolder;
}

void checkLanguageData(const std::string& languages) {
  if (!validLanguages(languages))
    throw TextDataError(FaultKind::Usage, "no language names: \"" + languages + "\" (e.g. jpn+eng)",
                        "言語名ではありません: " + languages);
  const std::string folder = languageDataFolder();
  std::size_t from = 0;
  while (from <= languages.size()) {
    const std::size_t to = std::min(languages.find('+', from), languages.size());
    const std::string language = languages.substr(from, to - from);
    const std::filesystem::path file = std::filesystem::path(folder) / (language + ".traineddata");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
      throw TextDataError(FaultKind::File,
                          "no text data for language " + language + ": " + file.string() +
                              " is missing; install the package " + languagePackage(language),
                          "文字認識の言語データがありません: " + file.string() + "（パッケージ " +
                              languagePackage(language) + " を入れてください）");
    from = to + 1;
  }
}

namespace {

std::unique_ptr<tesseract::TessBaseAPI> engineOf(const std::string& languages) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  const std::string folder = languageDataFolder();
  if (api->Init(folder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
    throw TextDataError(FaultKind::File, "Tesseract refused the data for " + languages + " in " + folder,
                        "文字認識の言語データを読めません: " + languages);
  // No warnings on the terminal: a string too small to scale is simply not read.
  api->SetVariable("debug_file", "/dev/null");
  return api;
}

bool hasLatinBesides(const std::string& languages) {
  if (languages == "eng") return false;
  std::size_t from = 0;
  while (from <= languages.size()) {
    const std::size_t to = std::min(languages.find('+', from), languages.size());
    if (languages.compare(from, to - from, "eng") == 0) return true;
    from = to + 1;
  }
  return false;
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void take(tesseract::TessBaseAPI& api, const GrayImage& image, LineMode mode) {
  api.SetPageSegMode(mode == LineMode::Line ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_RAW_LINE);
  api.SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
  api.SetSourceResolution(300);
}

struct Word {
  std::string text;
  double confidence = 0.0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

std::vector<Word> wordsOf(tesseract::TessBaseAPI& api) {
  std::vector<Word> words;
  if (api.Recognize(nullptr) != 0) return words;
  const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return words;
  do {
    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    if (!text || text[0] == 0) continue;
    Word w{text.get(), it->Confidence(tesseract::RIL_WORD)};
    it->BoundingBox(tesseract::RIL_WORD, &w.left, &w.top, &w.right, &w.bottom);
    words.push_back(std::move(w));
  } while (it->Next(tesseract::RIL_WORD));
  return words;
}

}  // namespace

LineReader::LineReader(const std::string& languages) : api_(engineOf(languages)) {
  if (hasLatinBesides(languages)) latin_ = engineOf("eng");
}

LineReader::~LineReader() {
  if (api_) api_->End();
  if (latin_) latin_->End();
}

ReadLine LineReader::read(const GrayImage& image, LineMode mode) {
  take(*api_, image, mode);
  const std::vector<Word> words = wordsOf(*api_);
  const std::unique_ptr<char[]> whole(api_->GetUTF8Text());
  std::string text = whole ? whole.get() : "";
  double sum = 0;
  std::size_t at = 0;
  if (latin_) take(*latin_, image, LineMode::Line);
  for (const Word& w : words) {
    double confidence = w.confidence;
    const std::size_t found = text.find(w.text, at);
    if (found != std::string::npos) at = found + w.text.size();
    if (latin_ && isAscii(w.text) && found != std::string::npos) {
      // Half the word's height above and below; beside it hardly anything,
      // where the next glyph begins.
      const int above = (w.bottom - w.top) / 2 + 2, beside = 2;
      const int left = std::max(0, w.left - beside), top = std::max(0, w.top - above);
      latin_->SetRectangle(left, top, std::min(image.width, w.right + beside) - left,
                           std::min(image.height, w.bottom + above) - top);
      const std::unique_ptr<char[]> again(latin_->GetUTF8Text());
      const std::string word = trimmed(again ? again.get() : "");
      const double surer = latin_->MeanTextConf();
      // Only a reading of as many characters: with more or fewer the
      // cut took in a neighbour's stroke or lost a figure's edge.
      if (word.size() == w.text.size() && word.find(' ') == std::string::npos && surer > confidence) {
        text.replace(found, w.text.size(), word);
        at = found + word.size();
        confidence = surer;
      }
    }
    sum += confidence;
  }
  ReadLine line;
  line.text = withoutWideSpaces(trimmed(text));
  line.confidence = line.text.empty() || words.empty() ? 0.0 : sum / static_cast<double>(words.size());
  return line;
}

TextReader::TextReader(const std::string& languages, int threads) : languages_(languages) {
  checkLanguageData(languages);
  setMsgSeverity(L_SEVERITY_NONE);
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  lines_.resize(static_cast<std::size_t>(threads));
  line(0);  // data Tesseract refuses fails here, not on a reading thread
}

TextReader::~TextReader() = default;

LineReader& TextReader::line(int k) {
  std::unique_ptr<LineReader>& line = lines_[static_cast<std::size_t>(k)];
  if (!line) line = std::make_unique<LineReader>(languages_);
  return *line;
}

}  // namespace rl::text
