// The streaming extremes against the brute-force maximum and minimum of each
// window clipped to the image, for windows narrower and wider than the image,
// and rows asked from the square filter in order.
#include "ink/window_extremes.h"

#include <gtest/gtest.h>

#include <random>

namespace rl::extremes {
namespace {

using Image = std::vector<std::vector<std::uint8_t>>;

Image randomImage(std::int32_t width, std::int32_t height, std::mt19937& rng) {
  std::uniform_int_distribution<int> value(0, 255);
  Image image(static_cast<std::size_t>(height), std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
  for (auto& row : image)
    for (auto& v : row) v = static_cast<std::uint8_t>(value(rng));
  return image;
}

template <typename Op>
std::uint8_t bruteForce(const Image& image, std::int32_t x, std::int32_t y, std::int32_t halfX,
                        std::int32_t halfY) {
  std::uint8_t e = Op::kNeutral;
  const auto height = static_cast<std::int32_t>(image.size());
  const auto width = static_cast<std::int32_t>(image[0].size());
  for (std::int32_t v = std::max(0, y - halfY); v <= std::min(height - 1, y + halfY); ++v)
    for (std::int32_t u = std::max(0, x - halfX); u <= std::min(width - 1, x + halfX); ++u)
      e = Op::apply(e, image[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)]);
  return e;
}

template <typename Op>
void expectSquareMatches(const Image& image, std::int32_t halfX, std::int32_t halfY) {
  const auto height = static_cast<std::int32_t>(image.size());
  const auto width = static_cast<std::int32_t>(image[0].size());
  SquareFilter<Op> square(width, halfX, halfY, height);
  const auto rows = [&](std::int64_t v) { return image[static_cast<std::size_t>(v)].data(); };
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* got = square.row(y, rows);
    for (std::int32_t x = 0; x < width; ++x)
      ASSERT_EQ(got[x], (bruteForce<Op>(image, x, y, halfX, halfY)))
          << "half " << halfX << "x" << halfY << " at " << x << "," << y;
  }
}

TEST(WindowExtremes, SquareWindowsAreTheExtremeOfTheirClippedPixels) {
  std::mt19937 rng(30);
  const Image image = randomImage(23, 17, rng);
  const std::pair<std::int32_t, std::int32_t> halves[] = {{0, 0}, {1, 1}, {2, 5}, {3, 0}, {7, 8}, {30, 20}};
  for (const auto& [halfX, halfY] : halves) {
    expectSquareMatches<Max>(image, halfX, halfY);
    expectSquareMatches<Min>(image, halfX, halfY);
  }
}

TEST(WindowExtremes, RowAndColumnFiltersAlone) {
  std::mt19937 rng(31);
  const Image image = randomImage(19, 11, rng);
  for (const std::int32_t half : {0, 1, 4, 12}) {
    RowFilter<Max> along(19, half);
    std::vector<std::uint8_t> out(19);
    along.apply(image[3].data(), out.data());
    for (std::int32_t x = 0; x < 19; ++x)
      EXPECT_EQ(out[static_cast<std::size_t>(x)], (bruteForce<Max>(Image{image[3]}, x, 0, half, 0)));

    // A column window comes out half rows after the row it is centred on.
    ColumnFilter<Min> down(19, half);
    std::int32_t y = 0;
    for (std::int32_t fed = 0; fed < 11 + half; ++fed) {
      const std::uint8_t* made = down.push(fed < 11 ? image[static_cast<std::size_t>(fed)].data() : nullptr);
      if (!made) continue;
      for (std::int32_t x = 0; x < 19; ++x)
        ASSERT_EQ(made[x], (bruteForce<Min>(image, x, y, 0, half))) << half;
      ++y;
    }
    EXPECT_EQ(y, 11) << half;
  }
}

}  // namespace
}  // namespace rl::extremes
