#pragma once
// Shared pieces of the fuzzers: texts built from the input that are rich in
// what the settings file finds awkward, a scratch settings file in memory,
// and a check that aborts so libFuzzer keeps the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

namespace rl::fuzz {

// Aborts with the failed condition; libFuzzer saves the input as a crash.
[[noreturn]] void fail(const char* file, int line, const char* what, const QString& detail);

#define RL_FUZZ_CHECK(cond, detail)                                     \
  do {                                                                  \
    if (!(cond)) ::rl::fuzz::fail(__FILE__, __LINE__, #cond, (detail)); \
  } while (false)

// A text of up to maxTokens pieces: ASCII, blanks, line breaks, "]", "=",
// quotes, commas, the escape marker "<utf8>", Japanese text, characters that
// CP932 lacks or maps only one way, arbitrary code points (never a lone
// surrogate: such a QString has no UTF-8 form at all).
QString makeText(FuzzedDataProvider& in, int maxTokens);

// A printable form of text for failure messages: code points in hex.
QString dump(const QString& text);
QString dump(const QByteArray& bytes);

// A per-process file in /dev/shm (tmpfs: no disk wear), removed first and
// at exit.
QString scratchFile(const char* name);

}  // namespace rl::fuzz
