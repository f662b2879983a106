#include "tests/convert/pipeline_support.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace rl::testing {

std::string readAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

std::vector<std::string> dxfLines(const std::string& dxf) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < dxf.size();) {
    const std::size_t end = dxf.find("\r\n", at);
    std::string line = dxf.substr(at, end - at);
    line.erase(0, line.find_first_not_of(' '));
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

std::string commandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string libreCadPrintout(const std::string& dxf, const std::string& work) {
  const std::string pdfDir = work + "/pdf";
  const std::string print = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + work +
                            "' timeout 120 librecad dxf2pdf -a -t '" + pdfDir + "' '" + dxf +
                            "' >/dev/null 2>&1";
  if (const int status = std::system(print.c_str()); status != 0)
    return "librecad failed: status " + std::to_string(status);
  const QString pdf = QString::fromStdString(pdfDir) + "/" +
                      QFileInfo(QString::fromStdString(dxf)).completeBaseName() + ".pdf";
  return readAll(pdf.toStdString()).substr(0, 5);
}

}  // namespace rl::testing
