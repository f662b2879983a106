#pragma once
// The command line's words as a plain request: what to do and, for
// "convert", every option checked and converted. Pure: no file is touched,
// no text is printed.
//
//   rastline2 --help | --version
//   rastline2 convert [OPTIONS] IMAGE...
//   rastline2 open [IMAGE]
#include <QString>
#include <QStringList>
#include <optional>

#include "convert/conversion_options.h"
#include "geometry/coefficients.h"
#include "geometry/transform.h"

namespace rl {

// Exit statuses of the command line. A batch stopped by a signal ends with
// 128 + the signal's number (130 for SIGINT, 143 for SIGTERM).
inline constexpr int kExitConverted = 0;  // every sheet converted (or skipped)
inline constexpr int kExitFailed = 1;     // at least one sheet failed
inline constexpr int kExitUsage = 2;      // the command cannot run as given

// Where the coefficients of each sheet come from; at most one per batch.
enum class CorrectionSource {
  None,           // pixels, the row axis flipped
  Coefficients,   // --coefficients
  CalibrationOf,  // --calibration-of IMAGE: that image's stored coefficients
  Calibration,    // --calibration: each image's own stored coefficients
  Millimetres,    // --mm: from each image's resolution
  Points,         // --points FILE --transform KIND: fitted to a points file
};

// Every n-th image of the sorted list, starting at the index-th (1..count).
struct Shard {
  int index = 1;
  int count = 1;
  friend bool operator==(const Shard&, const Shard&) = default;
};

// The reading overrides (record/reading_options.h): unset, exact, 0, no unit
// and runs, or what is stored for the image with --calibration.
struct ConvertArguments : ReadingOverrides {
  QStringList images;  // as given, in order
  QString filesFrom;   // a file listing more images, one a line; "-": standard input
  QString outputFile;  // -o: the one image's DXF file
  QString outputDir;   // --output-dir
  CorrectionSource correction = CorrectionSource::None;
  Transform coefficients;    // for Coefficients: the bilinear form of the eight given
  QString calibrationImage;  // for CalibrationOf
  QString pointsFile;        // for Points
  TransformKind transform = TransformKind::Bilinear;  // for Points
  QString settingsFile;                               // empty: the one beside the program
  TextOptions text;                                   // --text-languages; --text is readText
  int jobs = 0;                                       // 0: one per core
  bool quiet = false;
  bool skipExisting = false;
  QString reportFile;
  Shard shard;
};

enum class CommandAction {
  ShowHelp,
  ShowVersion,
  ShowConvertHelp,
  Convert,
  OpenImage,  // the windows, with the image chosen when one is given
  UsageError
};

struct CommandLine {
  CommandAction action = CommandAction::UsageError;
  // The text to print: help, version, or the usage error (one line, without
  // the program's name).
  QString text;
  ConvertArguments convert;  // for Convert
  QString image = {};        // for OpenImage, as given; empty: none
};

// arguments as main receives them, the program's path first.
CommandLine parseCommandLine(const QStringList& arguments);

// --transform's words: similarity, affine, projective, bilinear, bilinear-lsq.
std::optional<TransformKind> parseTransformName(const QString& word);

inline constexpr int kMaxJobs = 1024;

}  // namespace rl
