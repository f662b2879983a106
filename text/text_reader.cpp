#include "text/text_reader.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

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

TextReader::TextReader(const std::string& languages) : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  checkLanguageData(languages);
  const std::string folder = languageDataFolder();
  if (api_->Init(folder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
    throw TextDataError(FaultKind::File, "Tesseract refused the data for " + languages + " in " + folder,
                        "文字認識の言語データを読めません: " + languages);
  // No warnings on the terminal: a string too small to scale is simply not read.
  api_->SetVariable("debug_file", "/dev/null");
  setMsgSeverity(L_SEVERITY_NONE);
}

TextReader::~TextReader() {
  if (api_) api_->End();
}

ReadLine TextReader::read(const GrayImage& image, LineMode mode) {
  api_->SetPageSegMode(mode == LineMode::Line ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_RAW_LINE);
  api_->SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
  api_->SetSourceResolution(300);
  ReadLine line;
  const std::unique_ptr<char[]> text(api_->GetUTF8Text());
  line.text = withoutWideSpaces(trimmed(text ? text.get() : ""));
  line.confidence = line.text.empty() ? 0.0 : api_->MeanTextConf();
  return line;
}

}  // namespace rl::text
