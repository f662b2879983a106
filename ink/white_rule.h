#pragma once
// Which pixels are white: the rules a sheet can be read by, and their settings.

namespace rl {

enum class WhiteRuleKind {
  Exact,      // white only at 255, 255, 255
  Fixed,      // white when the lightness L >= threshold
  Automatic,  // Fixed, with the threshold chosen by Otsu's method
  Adaptive,   // white when L is at least the local mean less a share of it
  Local,      // ink when well below the local paper, towards the local ink
};

// The adaptive rule's share of the local mean, in per cent, and its range.
inline constexpr int kAdaptivePercent = 15;
inline constexpr int kMinAdaptivePercent = 1;
inline constexpr int kMaxAdaptivePercent = 50;

struct WhiteRule {
  WhiteRuleKind kind = WhiteRuleKind::Exact;
  int threshold = 128;             // Fixed: 1..255
  int percent = kAdaptivePercent;  // Adaptive: kMinAdaptivePercent..kMaxAdaptivePercent
  friend bool operator==(const WhiteRule&, const WhiteRule&) = default;
};

}  // namespace rl
