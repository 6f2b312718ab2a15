#include "engine/core/Services.h"

#include <algorithm>
#include <atomic>

namespace eng {
namespace service_detail {
size_t NextIndex() {
  static std::atomic<size_t> next{0};
  return next++;
}
}  // namespace service_detail

void ServiceSet::RemoveAt(size_t index) {
  if (index >= slots_.size() || !slots_[index].ptr) return;
  Slot s = slots_[index];
  // Detached before it is destroyed: a destructor that asks for its own type finds none.
  slots_[index] = Slot{};
  order_.erase(std::remove(order_.begin(), order_.end(), index), order_.end());
  s.destroy(s.ptr);
}

void ServiceSet::Clear() {
  while (!order_.empty()) RemoveAt(order_.back());
}

}  // namespace eng
