// Speck removal: hand-drawn cases at the size limit and around the window's
// reach, random images against a whole-image flood fill (8-connected and
// across wider gaps), how far ahead the filter reads, and the speck size
// chosen from a sheet.
#include "ink/speck_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "ink/ink_rows.h"
#include "ink/sheet_specks.h"
#include "tests/ink/memory_rows.h"

namespace rl {
namespace {

std::vector<std::string> filtered(const std::vector<std::string>& picture, int maxPixels, int gap = 1) {
  auto rows = removeSpecks(std::make_unique<PictureRows>(picture), maxPixels, nullptr, gap);
  return drawRows(*rows);
}

// Whole image at once: flood fill joining pixels up to `gap` columns and
// rows apart (1: 8-connected), components of at most maxPixels cleared.
std::vector<std::string> floodFillReference(std::vector<std::string> picture, int maxPixels, int gap = 1) {
  const int height = static_cast<int>(picture.size());
  const int width = height ? static_cast<int>(picture[0].size()) : 0;
  std::vector<std::vector<bool>> seen(height, std::vector<bool>(width, false));
  for (int y0 = 0; y0 < height; ++y0)
    for (int x0 = 0; x0 < width; ++x0) {
      if (picture[y0][x0] != '#' || seen[y0][x0]) continue;
      std::vector<std::pair<int, int>> component = {{x0, y0}};
      seen[y0][x0] = true;
      for (std::size_t i = 0; i < component.size(); ++i) {
        const auto [x, y] = component[i];
        for (int v = y - gap; v <= y + gap; ++v)
          for (int u = x - gap; u <= x + gap; ++u)
            if (v >= 0 && v < height && u >= 0 && u < width && picture[v][u] == '#' && !seen[v][u]) {
              seen[v][u] = true;
              component.push_back({u, v});
            }
      }
      if (static_cast<int>(component.size()) <= maxPixels)
        for (const auto& [x, y] : component) picture[y][x] = '.';
    }
  return picture;
}

// maxPixels is the S of the case names: a component of exactly S pixels goes, one of S + 1 stays.
struct Case {
  const char* what;
  int maxPixels;
  std::vector<std::string> picture;
  std::vector<std::string> expected;
};

TEST(SpeckFilter, DrawnCases) {
  // Many cases turn on when pieces are known to be connected. In the U with S = 3, each branch has
  // 3 pixels by row 2 and would go if judged alone; row 3 joins them into 7 pixels, so all stay. A
  // component spanning S + 1 rows has a pixel in each of them, so it is always too big to remove.
  const Case cases[] = {
      {"a pixel", 1, {"....", ".#..", "...."}, {"....", "....", "...."}},
      {"S pixels in a row go, S + 1 stay",
       3,
       {"###....", ".......", "...####"},
       {".......", ".......", "...####"}},
      {"an L of S pixels goes, one of S + 1 stays",
       4,
       {"#.....#.", "#.....#.", "##....##", "......#."},
       {"......#.", "......#.", "......##", "......#."}},
      {"diagonal neighbours join two specks into one component bigger than S",
       3,
       {"##....##.", "..##.....", "......##."},
       {"##.......", "..##.....", "........."}},
      {"diagonal neighbours, the whole at S",
       4,
       {"##......", "..##....", "........"},
       {"........", "........", "........"}},
      {"a component spanning S + 1 rows stays, one of S rows goes",
       4,
       {"#...#", "#...#", "#...#", "#...#", "#...."},
       {"#....", "#....", "#....", "#....", "#...."}},
      {"a diagonal spanning S + 1 rows",
       4,
       {"#.....", ".#....", "..#...", "...#..", "....#."},
       {"#.....", ".#....", "..#...", "...#..", "....#."}},
      {"a U whose branches, S pixels each, join on row S",
       3,
       {"#.#", "#.#", "#.#", ".#.", "..."},
       {"#.#", "#.#", "#.#", ".#.", "..."}},
      {"a U with a long right branch that joins only at the bottom",
       8,
       {"#......#", "#......#", "#......#", "#......#", "#......#", ".######.", "........"},
       {"#......#", "#......#", "#......#", "#......#", "#......#", ".######.", "........"}},
      {"an upside-down U: one component that splits",
       5,
       {".##.", "#..#", "#..#", "...."},
       {".##.", "#..#", "#..#", "...."}},
      {"a comb whose teeth are each small, joined far below",
       3,
       {"#.#.#.#", "#.#.#.#", "#.#.#.#", ".#.#.#.", "......."},
       {"#.#.#.#", "#.#.#.#", "#.#.#.#", ".#.#.#.", "......."}},
      {"a W: separate components that merge, then more merges",
       10,
       {"#...#...#", "#...#...#", ".#.#.#.#.", "..#...#..", "........."},
       {"#...#...#", "#...#...#", ".#.#.#.#.", "..#...#..", "........."}},
      {"specks on the first and last rows and columns",
       2,
       {"#......##", ".........", ".........", "##......#"},
       {".........", ".........", ".........", "........."}},
      {"a speck next to a big component is part of it",
       2,
       {"#####.", ".....#", "......"},
       {"#####.", ".....#", "......"}},
      {"a large S holds the whole image", 1000, {"#.#", "...", "###"}, {"...", "...", "..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filtered(c.picture, c.maxPixels), c.expected);
    // Running the reference on the same pictures tells a wrong drawing from a wrong filter, and
    // tests the flood fill that the random comparison relies on.
    EXPECT_EQ(floodFillReference(c.picture, c.maxPixels), c.expected) << "the case itself is wrong";
  }
}

// Runs crossing word boundaries, and specks at both ends of a word: two
// pixels across a boundary go, three stay.
TEST(SpeckFilter, WideRows) {
  // 150 pixels take two full words and 22 bits of a third.
  const std::string big(150, '#');
  const std::string blank(150, '.');
  std::string specks = blank;
  // 63 with 64 and 127 with 128 are pairs across word boundaries; 0, 100 and 149 stand alone. With
  // S = 2 all of them go.
  for (const int x : {0, 63, 64, 100, 127, 128, 149}) specks[x] = '#';
  std::string three = blank;
  for (const int x : {63, 64, 65}) three[x] = '#';
  // The blank rows matter: without them the specks would touch the full rows and count as part of
  // those.
  EXPECT_EQ(filtered({big, blank, specks, blank, three, blank, big}, 2),
            (std::vector<std::string>{big, blank, blank, blank, three, blank, big}));
}

std::vector<std::string> randomPicture(std::mt19937& rng, int width, int height) {
  // Sparse dots and short strokes at a random density, so components of
  // every size near the limits turn up.
  const unsigned density = 2 + rng() % 30;
  // density is a percentage from 2 to 31.
  std::vector<std::string> picture(static_cast<std::size_t>(height),
                                   std::string(static_cast<std::size_t>(width), '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rng() % 100 < density) {
        picture[y][x] = '#';
        // A quarter of the dots grow to the right. The bound is drawn again at each step, so long
        // strokes are rare and none adds more than 5 pixels.
        if (rng() % 4 == 0)
          for (int k = 1; k < 1 + static_cast<int>(rng() % 6) && x + k < width; ++k) picture[y][x + k] = '#';
      }
  return picture;
}

TEST(SpeckFilter, MatchesFloodFillOnRandomImages) {
  std::mt19937 rng(17);
  // Widths 63, 64 and 65 lie around one full word, and 131 runs 3 pixels into a third. The single
  // row and single column leave no neighbours on two sides.
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 30}, {30, 1}, {63, 12}, {64, 20}, {65, 33}, {131, 40}};
  for (const auto& [width, height] : sizes)
    for (const int maxPixels : {1, 2, 3, 4, 6, 10, 25})
      for (int k = 0; k < 6; ++k) {
        const auto picture = randomPicture(rng, width, height);
        // The fixed seed repeats the same images on each run, and the assertion ends the test at
        // the first mismatch.
        ASSERT_EQ(filtered(picture, maxPixels), floodFillReference(picture, maxPixels))
            << width << " x " << height << ", S = " << maxPixels;
      }
}

// Across a gap of g, pixels up to g columns and rows apart are one spot: a
// broken line and a letter's dot stay with their strokes, a lone spot goes.
TEST(SpeckFilter, MatchesFloodFillAcrossGaps) {
  std::mt19937 rng(23);
  const std::pair<int, int> sizes[] = {{1, 30}, {30, 1}, {64, 20}, {131, 40}};
  for (const auto& [width, height] : sizes)
    for (const int gap : {2, 3, 4})
      for (const int maxPixels : {1, 3, 7, 12})
        for (int k = 0; k < 4; ++k) {
          auto picture = randomPicture(rng, width, height);
          // Sparser, so that gaps leave spots apart.
          for (auto& row : picture)
            for (char& c : row)
              if (rng() % 3 != 0) c = '.';
          ASSERT_EQ(filtered(picture, maxPixels, gap), floodFillReference(picture, maxPixels, gap))
              << width << " x " << height << ", S = " << maxPixels << ", gap " << gap;
        }
  // Spots 3 apart: one spot of 4 with a gap of 3, two of 2 with a gap of 2.
  const std::vector<std::string> pair = {"........", ".##..##.", "........"};
  EXPECT_EQ(filtered(pair, 2, 3), pair);
  EXPECT_EQ(filtered(pair, 2, 2), (std::vector<std::string>{"........", "........", "........"}));
}

// Row y comes out once row y + S · gap has been read (or the input has
// ended), never later, so the filter holds no more than S · gap + 1 rows.
TEST(SpeckFilter, ReadsOnlySTimesGapRowsAhead) {
  std::mt19937 rng(19);
  for (const int gap : {1, 3})
    for (const int maxPixels : {1, 4, 9}) {
      const auto picture = randomPicture(rng, 40, 60);
      auto source = std::make_unique<PictureRows>(picture);
      PictureRows* upstream = source.get();
      auto rows = removeSpecks(std::move(source), maxPixels, nullptr, gap);
      for (int y = 0; y < 60; ++y) {
        ASSERT_NE(rows->next(), nullptr);
        EXPECT_EQ(upstream->rowsPulled(), std::min(60, y + maxPixels * gap + 1))
            << "row " << y << ", S = " << maxPixels << ", gap " << gap;
      }
      EXPECT_EQ(rows->next(), nullptr);
    }
}

SheetSpecks measured(const std::vector<std::string>& picture) {
  PictureRows rows(picture);
  const SheetSpecks s = sheetSpecks(rows);
  EXPECT_EQ(rows.next(), nullptr);  // every row read
  return s;
}

// The strokes' width is the median run along the rows and down the
// columns, whatever the strokes' direction; the size and gap follow it.
TEST(SheetSpecks, StrokeWidthFromTheRuns) {
  const std::string blank(30, '.');
  // A horizontal stroke 3 rows thick and 30 long: 30 vertical runs of 3, 3
  // horizontal runs of 30.
  std::vector<std::string> horizontal(8, blank);
  for (int y = 2; y < 5; ++y) horizontal[y] = std::string(30, '#');
  // A vertical stroke 2 wide, reaching the last row (its runs counted as
  // they stand there), beside a lone speck.
  std::vector<std::string> vertical(20, blank);
  for (auto& row : vertical) row.replace(10, 2, "##");
  vertical[5][20] = '#';
  // A diagonal stroke: runs of 4 along the rows and down the columns.
  std::vector<std::string> diagonal(24, std::string(30, '.'));
  for (int y = 0; y < 24; ++y)
    for (int k = 0; k < 4 && y + k < 30; ++k) diagonal[y][y + k] = '#';
  struct Case {
    const char* what;
    std::vector<std::string> picture;
    SheetSpecks expected;  // size, gap, width
  };
  const Case cases[] = {
      {"no ink: width 1", {blank, blank}, {3, 1, 1}},
      {"horizontal, 3 thick: ⌊785 · 16 / 1000⌋", horizontal, {12, 3, 3}},
      {"vertical, 2 wide, with a speck", vertical, {7, 2, 2}},
      {"diagonal", diagonal, {19, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(measured(c.picture), c.expected);
  }
  // Wide strokes: the size and the gap stop at their bounds.
  std::vector<std::string> wide(40, std::string(40, '.'));
  for (int y = 5; y < 35; ++y) wide[y].replace(5, 30, std::string(30, '#'));
  EXPECT_EQ(measured(wide), (SheetSpecks{kMaxSheetSpeckSize, kMaxSheetSpeckGap, 30}));
}

TEST(SheetSpecks, StopIsAskedBeforeReading) {
  struct Always final : StopCheck {
    bool stopRequested() const override { return true; }
  } always;
  PictureRows rows(std::vector<std::string>{"#"});
  EXPECT_THROW(sheetSpecks(rows, &always), Stopped);
}

TEST(SpeckFilter, ZeroPassesRowsThrough) {
  auto source = std::make_unique<PictureRows>(std::vector<std::string>{"#.", ".#"});
  InkRows* original = source.get();
  auto rows = removeSpecks(std::move(source), 0);
  // Compares addresses: for S = 0 the very same source object must come back, with no filter
  // around it.
  EXPECT_EQ(rows.get(), original);
}

TEST(SpeckFilter, EdgeCases) {
  EXPECT_THROW(removeSpecks(std::make_unique<PictureRows>(std::vector<std::string>{"#"}), -1),
               std::invalid_argument);
  EXPECT_THROW(removeSpecks(nullptr, 3), std::invalid_argument);
  EXPECT_THROW(removeSpecks(std::make_unique<PictureRows>(std::vector<std::string>{"#"}), 3, nullptr, 0),
               std::invalid_argument);
  auto empty = removeSpecks(std::make_unique<PictureRows>(std::vector<std::string>{}), 4);
  EXPECT_EQ(empty->height(), 0);
  EXPECT_EQ(empty->next(), nullptr);
  auto rows = removeSpecks(std::make_unique<PictureRows>(std::vector<std::string>{"##", ".#"}), 4);
  EXPECT_EQ(rows->width(), 2);
  EXPECT_EQ(rows->height(), 2);
  EXPECT_EQ(drawRows(*rows), (std::vector<std::string>{"..", ".."}));
  EXPECT_EQ(rows->next(), nullptr);
}

}  // namespace
}  // namespace rl
