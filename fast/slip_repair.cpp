#include "fast/slip_repair.h"

#include <string>
#include <vector>

#include "fast/interleaved_parity.h"
#include "fast/zero_free.h"

namespace {

// What lost characters come back as before the parity puts them right.
constexpr char kStandIn = '\x01';
constexpr std::size_t kMostSlipSearch = 8704;  // stuffed characters times parity symbols

// Whether every codeword of a reading decodes, and with how many corrections, as one codeword at a
// time is decoded again.
class CodewordTally {
 public:
  explicit CodewordTally(std::size_t codewords) : corrections_(codewords), failing_(codewords) {}

  void Set(std::size_t index, std::optional<std::size_t> corrections) {
    const std::optional<std::size_t>& old = corrections_[index];
    sum_ = sum_ - old.value_or(0) + corrections.value_or(0);
    failing_ = failing_ - (old ? 0 : 1) + (corrections ? 0 : 1);
    corrections_[index] = corrections;
  }
  std::optional<std::size_t> total() const { return failing_ == 0 ? std::optional(sum_) : std::nullopt; }

 private:
  std::vector<std::optional<std::size_t>> corrections_;
  std::size_t failing_;
  std::size_t sum_ = 0;
};

struct Place {
  std::size_t at = 0;
  std::size_t corrections = 0;
};

// Remembers the place with the fewest corrections, the first of equals.
void Consider(std::optional<Place>& best, std::size_t at, std::optional<std::size_t> corrections) {
  if (corrections && (!best || *corrections < best->corrections)) best = Place{.at = at, .corrections = *corrections};
}

// No place can do better than one that needs nothing put right but the slip.
bool Unbeaten(const std::optional<Place>& best) { return best && best->corrections == 0; }

Unprotected AsSlipPutRight(Unprotected read) {
  read.reading = FrameReading::SlipPutRight;
  return read;
}

// One character lost among the stuffed ones: `stuffed` holds the rest, one short, and the erasure
// walks from its first place to its last.
std::optional<Unprotected> PutLostRight(std::string_view stuffed, std::string_view parity, const ProtectedLayout& layout) {
  const std::size_t m = layout.codewords;
  std::string candidate = kStandIn + std::string(stuffed);
  CodewordTally tally(m);
  for (std::size_t i = 0; i < m; ++i) tally.Set(i, CodewordCorrections(candidate, parity, layout.parity, i, 0));
  std::optional<Place> best;
  Consider(best, 0, tally.total());
  for (std::size_t at = 1; at < candidate.size() && !Unbeaten(best); ++at) {
    candidate[at - 1] = stuffed[at - 1];
    candidate[at] = kStandIn;
    if (m > 1) tally.Set((at - 1) % m, CodewordCorrections(candidate, parity, layout.parity, (at - 1) % m, at));
    tally.Set(at % m, CodewordCorrections(candidate, parity, layout.parity, at % m, at));
    Consider(best, at, tally.total());
  }
  if (!best) return std::nullopt;
  std::string chosen(stuffed);
  chosen.insert(best->at, 1, kStandIn);
  return AsSlipPutRight(DecodeCodewords(std::move(chosen), parity, layout, best->at));
}

// One character doubled among the stuffed ones: `stuffed` holds them, one too many, and the character
// taken out walks from the first to the last.
std::optional<Unprotected> PutDoubledRight(std::string_view stuffed, std::string_view parity, const ProtectedLayout& layout) {
  const std::size_t m = layout.codewords;
  std::string candidate(stuffed.substr(1));
  CodewordTally tally(m);
  for (std::size_t i = 0; i < m; ++i) tally.Set(i, CodewordCorrections(candidate, parity, layout.parity, i, std::nullopt));
  std::optional<Place> best;
  Consider(best, 0, tally.total());
  for (std::size_t at = 1; at < stuffed.size() && !Unbeaten(best); ++at) {
    candidate[at - 1] = stuffed[at - 1];
    tally.Set((at - 1) % m, CodewordCorrections(candidate, parity, layout.parity, (at - 1) % m, std::nullopt));
    Consider(best, at, tally.total());
  }
  if (!best) return std::nullopt;
  std::string chosen(stuffed);
  chosen.erase(best->at, 1);
  return AsSlipPutRight(DecodeCodewords(std::move(chosen), parity, layout));
}

// Where a character lost at `at` of the zero-free parity was among the parity symbols; nothing when
// it led a run, which leaves the run's zeros unknown, not one symbol.
std::optional<std::size_t> LostParitySymbol(std::size_t at) {
  const std::size_t inRun = at % (kZeroFreeRun + 1);
  if (inRun == 0) return std::nullopt;
  return at / (kZeroFreeRun + 1) * kZeroFreeRun + inRun - 1;
}

// One character lost or doubled among the zero-free parity characters: `stuffed` are whole, and
// `written` holds the parity one short or one too many. The few places there are each read whole.
std::optional<Unprotected> PutParitySlipRight(std::string_view stuffed, std::string_view written, const ProtectedLayout& layout) {
  const bool lost = written.size() < ZeroFreeSize(layout.codewords * layout.parity);
  std::optional<Unprotected> best;
  for (std::size_t at = 0; at <= written.size() && !(best && best->corrected == 0); ++at) {
    std::string parity(written);
    std::optional<std::size_t> erased;
    if (lost) {
      parity.insert(at, 1, kStandIn);
      if (const std::optional<std::size_t> symbol = LostParitySymbol(at)) erased = stuffed.size() + *symbol;
    } else if (at < written.size()) {
      parity.erase(at, 1);
    } else {
      break;
    }
    Unprotected read = DecodeCodewords(std::string(stuffed), ZeroFreeDecode(parity), layout, erased);
    if (read.uncorrectable == 0 && (!best || read.corrected < best->corrected)) best = std::move(read);
  }
  if (!best) return std::nullopt;
  return AsSlipPutRight(std::move(*best));
}

std::optional<Unprotected> Fewer(std::optional<Unprotected> a, std::optional<Unprotected> b) {
  if (!a) return b;
  if (!b || a->corrected <= b->corrected) return a;
  return b;
}

}  // namespace

bool SlipSearched(const ProtectedLayout& layout) {
  return layout.stuffed * layout.parity <= kMostSlipSearch && (layout.codewords > 1 || layout.parity > 2);
}

std::optional<Unprotected> PutSlipRight(std::string_view collected, const ProtectedLayout& stated) {
  const std::string_view body = collected.substr(kProtectedHead);
  if (!SlipSearched(stated)) {
    // Too long to search: only the character after the frame may stand for its delimiter.
    if (collected.size() != stated.lineCharacters + 1) return std::nullopt;
    Unprotected asStated = UnprotectAt(collected.substr(0, stated.lineCharacters), stated);
    if (asStated.uncorrectable > 0) return std::nullopt;
    return AsSlipPutRight(std::move(asStated));
  }
  const bool lost = collected.size() + 1 == stated.lineCharacters;
  if (!lost && collected.size() != stated.lineCharacters + 1) return std::nullopt;
  // The places in line order: the stuffed characters first, then the parity.
  const std::size_t stuffedArrived = lost ? stated.stuffed - 1 : stated.stuffed + 1;
  const std::string parity = ZeroFreeDecode(body.substr(stuffedArrived));
  const std::optional<Unprotected> inStuffed = PutStuffedSlipRight(body.substr(0, stuffedArrived), parity, stated);
  if (inStuffed && inStuffed->corrected == 0) return inStuffed;
  return Fewer(inStuffed, PutParitySlipRight(body.substr(0, stated.stuffed), body.substr(stated.stuffed), stated));
}

std::optional<Unprotected> PutStuffedSlipRight(std::string_view arrived, std::string_view parity,
                                               const ProtectedLayout& stated) {
  if (!SlipSearched(stated)) return std::nullopt;
  if (arrived.size() + 1 == stated.stuffed) return PutLostRight(arrived, parity, stated);
  if (arrived.size() == stated.stuffed + 1) return PutDoubledRight(arrived, parity, stated);
  return std::nullopt;
}
