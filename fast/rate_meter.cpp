#include "fast/rate_meter.h"

#include <algorithm>
#include <iterator>

namespace {

double Seconds(Duration duration) { return std::chrono::duration<double>(duration).count(); }

// The bytes of `batch` that fall between `start` and `end`, the batch's bytes taken as evenly spread.
double BytesWithin(Instant from, Instant to, std::size_t bytes, Instant start, Instant end) {
  if (to <= from) return to >= start && to <= end ? static_cast<double>(bytes) : 0;
  const Duration inside = std::min(to, end) - std::max(from, start);
  if (inside.count() <= 0) return 0;
  return static_cast<double>(bytes) * Seconds(inside) / Seconds(to - from);
}

}  // namespace

void RateMeter::Add(Instant from, Instant to, std::size_t bytes) {
  if (!batches_.empty()) {
    const Instant previousEnd = batches_.back().to;
    to = std::max(to, previousEnd);
    from = std::max(from, previousEnd);
  }
  batches_.push_back({std::min(from, to), to, bytes});
  // Bounded however seldom the figure is asked for: a batch this far behind the newest one's end
  // lies before any span, even one that ends at a later batch still on the line.
  while (batches_.front().to < to - 2 * kSpan) batches_.pop_front();
}

void RateMeter::AddInPlace(Instant from, Instant to, std::size_t bytes) {
  const auto next = std::ranges::find_if(batches_, [to](const Batch& batch) { return batch.to > to; });
  if (next == batches_.end()) return Add(from, to, bytes);
  if (next != batches_.begin()) from = std::max(from, std::prev(next)->to);
  to = std::max(from, std::min(to, next->from));
  batches_.insert(next, {from, to, bytes});
}

Instant RateMeter::SpanEnd(Instant now) const {
  Instant latest{};
  for (const Batch& batch : batches_) {
    if (batch.to <= now) latest = batch.to;
  }
  return now - latest > kQuiet ? now : latest;
}

double RateMeter::PerSecond(Instant now, double ceiling) {
  if (batches_.empty() || batches_.front().to > now) return 0;
  const Instant end = SpanEnd(now);
  while (batches_.size() > 1 && batches_.front().to <= end - kSpan) batches_.pop_front();
  const Instant start = std::max(end - kSpan, batches_.front().from);
  if (end <= start) return 0;
  double bytes = 0;
  for (const Batch& batch : batches_) bytes += BytesWithin(batch.from, batch.to, batch.bytes, start, end);
  return std::min(bytes / Seconds(end - start), ceiling);
}
