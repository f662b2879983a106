#pragma once
// Records kept in an unlinked temporary file, to be read back once in order,
// so that a pass over a sheet need not be repeated: nothing is left behind,
// whatever ends the process, and only a buffer of about 1 MiB is held each
// way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/unique_fd.h"

namespace rl {

// An unlinked file in folder: O_TMPFILE where the file system has it, else a
// named one removed at once; invalid when neither can be made.
UniqueFd unlinkedFile(const std::string& folder);

// Appends records of one size to fd. After a failed write (a full disk) the
// file is given up: records are then taken and dropped, and finish() says so.
class SpoolWriter {
 public:
  SpoolWriter(int fd, std::size_t recordBytes);
  // Room for the next record, to be filled before the next call.
  std::uint8_t* next();
  // Writes what is buffered; true when every record is in the file.
  bool finish();

 private:
  void flush();

  int fd_;
  std::size_t recordBytes_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Reads the records of a finished spool back from its start.
class SpoolReader {
 public:
  SpoolReader(UniqueFd fd, std::size_t recordBytes);
  // The next record, valid until the next call; null when the file cannot be
  // read or holds no further whole record.
  const std::uint8_t* next();

 private:
  UniqueFd fd_;
  std::size_t recordBytes_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

}  // namespace rl
