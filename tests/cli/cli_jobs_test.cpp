// The batch's job list: output names, sorting, collisions over the whole
// list, shards that cover it exactly once, list files.
#include "cli/cli_jobs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

namespace rl {
namespace {

// Feeds short literal lists of image names to the planning functions and compares the plans, names
// and messages they return with expected values. A plan is built in a fixed order that the tests
// pin down: names are sorted, repeats are set aside, collisions are looked for in the whole list,
// and then one shard is cut out. Failure comes back as text, so a plan's error is checked along
// with its jobs. Names are handled as plain strings, and no image is created.
TEST(CliJobs, OutputNames) {
  const struct {
    const char* image;
    // The braces hold an output file, then an output folder; with both empty the DXF goes beside
    // the image. Only the last suffix of the file name is replaced, so a dot in a folder name such
    // as scans.old is left alone.
    OutputRule rule;
    const char* output;
  } cases[] = {
      {"/scans/plan.tif", {}, "/scans/plan.dxf"},
      {"plan", {}, "plan.dxf"},
      {"/scans.old/plan", {}, "/scans.old/plan.dxf"},
      {"/scans/plan.tar.gz", {}, "/scans/plan.tar.dxf"},
      {"/scans/plan.tif", {"out/result.dwg", {}}, "out/result.dxf"},  // -o: ".dxf" forced as in the window
      {"/scans/plan.tif", {"out/result", {}}, "out/result.dxf"},
      {"/scans/plan.tif", {{}, "/dxf"}, "/dxf/plan.dxf"},
      {"/scans/plan.tif", {{}, "/dxf/"}, "/dxf/plan.dxf"},
      {"a/b.c/plan", {{}, "out"}, "out/plan.dxf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outputNameFor(c.image, c.rule), QString::fromUtf8(c.output)) << c.image;
}

TEST(CliJobs, SortedByNameWhateverTheOrderGiven) {
  const JobPlan plan = planJobs({"c.tif", "B.tif", "a.tif", "a0.png"}, {}, {1, 1});
  ASSERT_TRUE(plan.error.isEmpty()) << plan.error.toStdString();
  std::vector<QString> images;
  for (const SheetJob& j : plan.jobs) images.push_back(j.image);
  // Names compare by character code, not by language: 'B' (0x42) precedes 'a' (0x61), and '.'
  // (0x2E) precedes '0' (0x30), so a.tif comes before a0.png.
  EXPECT_EQ(images, (std::vector<QString>{"B.tif", "a.tif", "a0.png", "c.tif"}));
  EXPECT_EQ(plan.jobs[0].output, "B.dxf");
}

TEST(CliJobs, CollidingOutputsAreRefusedOverTheWholeList) {
  const struct {
    QStringList images;
    OutputRule rule;
    const char* inError;  // nullptr: no error
  } cases[] = {
      {{"plan.tif", "plan.png"}, {}, "would both write"},
      {{"a/plan.tif", "b/plan.tif"}, {{}, "out"}, "would both write"},
      {{"a/plan.tif", "b/plan.tif"}, {}, nullptr},
      {{"plan.tif", "sub/../plan.png"}, {}, "would both write"},
      {{"plan.dxf"}, {}, "would replace the image"},
      {{"x/plan.tif", "out/plan.dxf"}, {{}, "out"}, "would replace the image"},
  };
  for (const auto& c : cases) {
    // The shard must not hide a collision between images of other shards.
    for (int k = 1; k <= 2; ++k) {
      // With two shards, a pair of images is split one to each, so a check made after the cut
      // would find nothing. Both values of k must report the same error.
      const JobPlan plan = planJobs(c.images, c.rule, {k, 2});
      const std::string images = c.images.join(' ').toStdString();
      if (c.inError) {
        EXPECT_TRUE(plan.error.contains(QString::fromUtf8(c.inError)))
            << images << ": " << plan.error.toStdString();
        // A refused plan holds no jobs, so nothing can be converted from it by mistake.
        EXPECT_TRUE(plan.jobs.empty()) << images;
      } else {
        EXPECT_TRUE(plan.error.isEmpty()) << images;
      }
    }
  }
}

TEST(CliJobs, AnImageListedTwiceIsOneSheet) {
  const struct {
    QStringList images;
    // The spelling that sorts first is kept and later ones land here, in sorted order.
    // "./plan.tif" wins over "plan.tif" because '.' sorts before 'p'.
    QStringList repeated;
    std::vector<SheetJob> jobs;
  } cases[] = {
      {{"plan.tif", "./plan.tif"}, {"plan.tif"}, {{"./plan.tif", "./plan.dxf"}}},
      {{"b.tif", "a.tif", "b.tif", "sub/../a.tif"},
       {"b.tif", "sub/../a.tif"},
       {{"a.tif", "a.dxf"}, {"b.tif", "b.dxf"}}},
      {{"a.tif", "b.tif"}, {}, {{"a.tif", "a.dxf"}, {"b.tif", "b.dxf"}}},
  };
  for (const auto& c : cases) {
    const JobPlan plan = planJobs(c.images, {}, {1, 1});
    const std::string images = c.images.join(' ').toStdString();
    EXPECT_TRUE(plan.error.isEmpty()) << images << ": " << plan.error.toStdString();
    EXPECT_EQ(plan.repeated, c.repeated) << images;
    EXPECT_EQ(plan.jobs, c.jobs) << images;
  }
  // Left out before the shards are cut: two shards share two sheets.
  EXPECT_EQ(planJobs({"a", "./a", "b"}, {}, {2, 2}).jobs, (std::vector<SheetJob>{{"b", "b.dxf"}}));
}

TEST(CliJobs, ShardsCoverTheListExactlyOnce) {
  QStringList images;
  for (int i = 0; i < 23; ++i) images << QStringLiteral("sheet%1.tif").arg(i);
  QStringList shuffled = images;
  std::reverse(shuffled.begin(), shuffled.end());
  for (int n = 1; n <= 25; ++n) {
    QMap<QString, int> seen;
    for (int k = 1; k <= n; ++k) {
      // Each machine may hold the list in another order.
      const JobPlan plan = planJobs(k % 2 ? images : shuffled, {}, {k, n});
      ASSERT_TRUE(plan.error.isEmpty());
      // The remainder goes to the first shards: for n = 5, 23 sheets give 5, 5, 5, 4 and 4. For n
      // = 25 the last two shards are empty, which is no error.
      const int expected = 23 / n + (k <= 23 % n ? 1 : 0);
      EXPECT_EQ(static_cast<int>(plan.jobs.size()), expected) << k << "/" << n;
      for (const SheetJob& j : plan.jobs) ++seen[j.image];
    }
    // The size shows that no sheet was left out, and the counts of 1 below show that none was
    // given to two shards.
    EXPECT_EQ(seen.size(), 23) << n;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
  }
  // K counts from 1: the first shard starts with the first name.
  EXPECT_EQ(planJobs({"b", "a", "c", "d"}, {}, {1, 2}).jobs,
            (std::vector<SheetJob>{{"a", "a.dxf"}, {"c", "c.dxf"}}));
  // Shards are dealt out in turn rather than cut into blocks: shard k of n takes the sorted
  // positions k, k + n and so on.
  EXPECT_EQ(planJobs({"b", "a", "c", "d"}, {}, {2, 2}).jobs,
            (std::vector<SheetJob>{{"b", "b.dxf"}, {"d", "d.dxf"}}));
}

TEST(CliJobs, ListFiles) {
  EXPECT_EQ(imageNamesFromList("a.tif\nb c.png\r\n\n/abs/d.gif"),
            QStringList({"a.tif", "b c.png", "/abs/d.gif"}));
  // Empty text gives an empty list, not a list with one empty name.
  EXPECT_EQ(imageNamesFromList(""), QStringList());
  EXPECT_EQ(imageNamesFromList("\xe5\x9b\xb3\xe9\x9d\xa2.tif\n"), QStringList{QString::fromUtf8("図面.tif")});
}

}  // namespace
}  // namespace rl
