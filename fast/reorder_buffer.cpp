/*
 * Parks each payload in the slot for its distance from the next number due, then drains slots from
 * the front up to the first gap.
 */
#include "fast/reorder_buffer.h"

#include <algorithm>
#include <utility>

std::vector<std::string> ReorderBuffer::Accept(std::uint8_t seq, std::string payload) {
  std::vector<std::string> inOrder;
  const std::size_t distance = SeqDistance(expected_, seq);
  if (distance >= held_.size() || held_[distance]) return inOrder;
  heldBytes_ += payload.size();
  held_[distance] = std::move(payload);
  while (held_.front()) {
    heldBytes_ -= held_.front()->size();
    inOrder.push_back(std::move(*held_.front()));
    std::rotate(held_.begin(), held_.begin() + 1, held_.end());
    // The moved-from optional still holds a string; without the reset its slot would look taken.
    held_.back().reset();
    expected_ = SeqAdd(expected_, 1);
  }
  return inOrder;
}
