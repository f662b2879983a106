#include "fileio/spool_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/fileio/scratch_folder.h"

namespace rl {
namespace {

using test::ScratchFolder;

// Records of sizes that do and do not divide the buffer come back whole and
// in order across many buffers, and the file leaves no name behind.
TEST(SpoolFile, RecordsComeBackInOrderAndLeaveNothing) {
  for (const std::size_t size :
       {std::size_t{3}, std::size_t{8}, std::size_t{1} << 20, (std::size_t{1} << 20) + 5}) {
    SCOPED_TRACE(size);
    ScratchFolder folder;
    UniqueFd fd = unlinkedFile(folder.path());
    ASSERT_TRUE(fd.valid());
    EXPECT_TRUE(folder.entries().empty());
    const std::size_t count = (std::size_t{3} << 20) / size + 2;
    SpoolWriter writer(fd.get(), size);
    for (std::size_t n = 0; n < count; ++n) {
      std::uint8_t* room = writer.next();
      for (std::size_t i = 0; i < size; ++i) room[i] = static_cast<std::uint8_t>(n * 7 + i);
    }
    ASSERT_TRUE(writer.finish());
    SpoolReader reader(std::move(fd), size);
    for (std::size_t n = 0; n < count; ++n) {
      const std::uint8_t* record = reader.next();
      ASSERT_NE(record, nullptr) << n;
      ASSERT_EQ(record[0], static_cast<std::uint8_t>(n * 7)) << n;
      ASSERT_EQ(record[size - 1], static_cast<std::uint8_t>(n * 7 + size - 1)) << n;
    }
    EXPECT_EQ(reader.next(), nullptr);
  }
}

// A full disk: the writer takes every record and says the spool is not whole.
TEST(SpoolFile, AFailedWriteIsReportedAtTheEnd) {
  UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.valid());
  SpoolWriter writer(full.get(), 1000);
  for (int n = 0; n < 3000; ++n) writer.next()[999] = 1;
  EXPECT_FALSE(writer.finish());
}

TEST(SpoolFile, NoFolderNoFile) { EXPECT_FALSE(unlinkedFile("/nonexistent/folder").valid()); }

}  // namespace
}  // namespace rl
