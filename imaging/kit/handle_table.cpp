/*
 * Hands out handles from a running counter and owns the images until they are removed.
 */
#include "imaging/kit/handle_table.h"

namespace rl {

IKHandle HandleTable::add(std::unique_ptr<LoadedImage> image) {
  if (!image) return 0;
  // After 4294967295 the counter wraps to 0, which is skipped as it means none.
  do ++last_;
  while (last_ == 0 || images_.contains(last_));
  images_.emplace(last_, std::move(image));
  return last_;
}

LoadedImage* HandleTable::find(IKHandle handle) const {
  const auto it = images_.find(handle);
  return it == images_.end() ? nullptr : it->second.get();
}

void HandleTable::remove(IKHandle handle) { images_.erase(handle); }

void HandleTable::clear() { images_.clear(); }

}  // namespace rl
