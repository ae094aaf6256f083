// Damaged data frames, with parity and without, decoded as a receiver decodes them, in process and
// without time: over ten million damaged frames, how many are put right, how many refused, and how
// many taken although they are not what was sent (the goal is none). The damage is heavy on purpose,
// mostly beyond what the parity puts right, so that the decoder often settles on a wrong codeword and
// the CRC-32 behind it is what must catch the frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/fast/damaged_frames.h"

namespace {

// One row of the run: a label for the printout, the damage handed to DamageFrames, and how many
// frames to ask for.
struct Case {
  // Written by hand, not built from the damage figures, so a change to one needs the same change
  // in the other.
  const char* name;
  FrameDamage damage;
  // The count at scale 1; the command line's share is applied when the case runs.
  std::uint64_t frames;
};

}  // namespace

// Runs the cases one after another, prints a row for each as it ends, and adds the tallies into a
// closing row. The exit status rests on that sum alone, so a script can use the run as a check.
int main(int argc, char** argv) {
  // A share of the full count, for a quick look: `undetected_damage_bench 0.01`.
  const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  // At full scale the counts add up to 13,660,000 frames; the cases with a slip ask for the
  // fewest, 30,000 to 50,000 each. A garbled share is a fraction, so 0.02 is the label's 2 %.
  const std::vector<Case> cases = {
      {"no parity, 64 B, 2 % garbled", {.parity = 0, .payload = 64, .garbledShare = 0.02, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false}, 1'500'000},
      {"no parity, 2 KiB, 0.1 % garbled", {.parity = 0, .payload = 2048, .garbledShare = 1e-3, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false}, 500'000},
      {"2 parity, 200 B, 2 % garbled", {.parity = 2, .payload = 200, .garbledShare = 0.02, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false}, 3'000'000},
      {"8 parity, 230 B, 3 % garbled", {.parity = 8, .payload = 230, .garbledShare = 0.03, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false}, 2'000'000},
      {"20 parity, 2 KiB, 2 % garbled", {.parity = 20, .payload = 2048, .garbledShare = 0.02, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false}, 200'000},
      {"4 parity, 100 B, a burst of 12", {.parity = 4, .payload = 100, .garbledShare = 0, .burst = 12, .slip = false, .head = false, .repairParity = 0, .mark = false}, 2'000'000},
      {"6 parity, 500 B, a slip", {.parity = 6, .payload = 500, .garbledShare = 0, .burst = 0, .slip = true, .head = false, .repairParity = 0, .mark = false}, 50'000},
      {"2 parity, 1 KiB, a slip, 0.3 % garbled", {.parity = 2, .payload = 1024, .garbledShare = 3e-3, .burst = 0, .slip = true, .head = false, .repairParity = 0, .mark = false}, 30'000},
      {"8 parity, 300 B, a slip, 3 % garbled", {.parity = 8, .payload = 300, .garbledShare = 0.03, .burst = 0, .slip = true, .head = false, .repairParity = 0, .mark = false}, 50'000},
      {"4 parity, 1 KiB, head's length, 1 % garbled", {.parity = 4, .payload = 1024, .garbledShare = 0.01, .burst = 0, .slip = false, .head = true, .repairParity = 0, .mark = false}, 500'000},
      {"8 parity, 180 B, head's length, 5 % garbled", {.parity = 8, .payload = 180, .garbledShare = 0.05, .burst = 0, .slip = false, .head = true, .repairParity = 0, .mark = false}, 1'000'000},
      {"4 parity, 1 KiB, mark's bit, 1 % garbled", {.parity = 4, .payload = 1024, .garbledShare = 0.01, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = true}, 500'000},
      {"8 parity, 180 B, mark's bit, 5 % garbled", {.parity = 8, .payload = 180, .garbledShare = 0.05, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = true}, 1'000'000},
      {"64 parity, 180 B, 20 % garbled", {.parity = 64, .payload = 180, .garbledShare = 0.2, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false}, 300'000},
      {"no parity, 2 KiB, 0.3 % garbled, repair 4", {.parity = 0, .payload = 2048, .garbledShare = 3e-3, .burst = 0, .slip = false, .head = false, .repairParity = 4, .mark = false}, 300'000},
      {"no parity, 2 KiB, a slip, 0.1 % garbled, repair 4", {.parity = 0, .payload = 2048, .garbledShare = 1e-3, .burst = 0, .slip = true, .head = false, .repairParity = 4, .mark = false}, 30'000},
      {"8 parity, 2 KiB, 2 % garbled, repair 20", {.parity = 8, .payload = 2048, .garbledShare = 0.02, .burst = 0, .slip = false, .head = false, .repairParity = 20, .mark = false}, 200'000},
      {"2 parity, 500 B, 3 % garbled, repair 8", {.parity = 2, .payload = 500, .garbledShare = 0.03, .burst = 0, .slip = false, .head = false, .repairParity = 8, .mark = false}, 500'000},
  };
  // The widths here repeat those of the row formats below and must change with them. A name
  // shorter than 48 characters is padded, a longer one is not cut.
  std::printf("%-48s %11s %11s %11s %11s %9s %8s\n", "case", "damaged", "put right", "refused", "CRC caught", "wrong",
              "s");
  DamageTally total;
  // Seeds run from 1 in table order, so a case put in the middle shifts the seed of every case
  // after it; one added at the end leaves the others as they were.
  std::uint64_t seed = 1;
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    // The fraction is cut off: 1,500,000 frames at 0.01 become 15,000, but 30,000 at 0.00001
    // become 0.3 and so none.
    const auto frames = static_cast<std::uint64_t>(static_cast<double>(c.frames) * scale);
    const DamageTally tally = DamageFrames(c.damage, frames, seed++);
    // The time covers the whole call to DamageFrames, not the decoding alone.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The casts are needed because %llu takes an unsigned long long, while a 64-bit count may be
    // an unsigned long on this platform. The "CRC caught" column shows parityFooled.
    std::printf("%-48s %11llu %11llu %11llu %11llu %9llu %8.1f\n", c.name, static_cast<unsigned long long>(tally.damaged),
                static_cast<unsigned long long>(tally.putRight), static_cast<unsigned long long>(tally.refused),
                static_cast<unsigned long long>(tally.parityFooled), static_cast<unsigned long long>(tally.acceptedWrong),
                seconds);
    // Added field by field, so a new count in the tally needs its own line here and its own column
    // in both rows.
    total.damaged += tally.damaged;
    total.putRight += tally.putRight;
    total.refused += tally.refused;
    total.parityFooled += tally.parityFooled;
    total.acceptedWrong += tally.acceptedWrong;
  }
  // The closing row leaves out the seconds, as no total time is kept.
  std::printf("%-48s %11llu %11llu %11llu %11llu %9llu\n", "all", static_cast<unsigned long long>(total.damaged),
              static_cast<unsigned long long>(total.putRight), static_cast<unsigned long long>(total.refused),
              static_cast<unsigned long long>(total.parityFooled), static_cast<unsigned long long>(total.acceptedWrong));
  // A single wrongly accepted frame in one case fails the run; refused frames do not.
  return total.acceptedWrong == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
