#pragma once

#include <cerrno>
#include <string>

#include "ports/result.h"
#include "transfer/download_names.h"

// Five transfers at most hold a name besides this one; the rest is files already on disk.
inline constexpr int kLastNumber = 9999;

// Tries `wanted` (from `first` = 1) or its numbered variants "rapor (2).txt", "rapor (3).txt", ... in
// turn, passing over those `inUse` holds, until `attempt` gives anything but EEXIST (a file on disk
// has the name); `chosen` is the name of the last attempt.
template <typename Value, typename InUse, typename Attempt>
Result<Value> FirstFreeName(const std::string& wanted, int first, InUse inUse, Attempt attempt, std::string& chosen) {
  Failure taken{.kind = Failure::Kind::System, .errorNumber = EEXIST, .subject = wanted, .detail = {}};
  for (int number = first; number <= kLastNumber; ++number) {
    chosen = number == 1 ? wanted : NumberedName(wanted, number);
    if (inUse(chosen)) continue;
    Result<Value> tried = attempt(chosen);
    if (tried || tried.failure().errorNumber != EEXIST) return tried;
    taken = tried.failure();
  }
  return taken;
}
