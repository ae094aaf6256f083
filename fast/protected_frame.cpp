/*
 * Wraps a stuffed frame in a three-character head and zero-free Reed-Solomon parity, and undoes
 * this for a received collection that may be damaged. Reading keeps no state: the head, or the
 * mark together with the collection's length, gives a ProtectedLayout, and the codewords are cut
 * out and decoded by it. UnprotectFrame goes by the stated length first, then by a slip or the
 * collection's own length. The last two functions test layouts the same way to judge a damaged
 * mark or length.
 */
#include "fast/protected_frame.h"

#include "fast/interleaved_parity.h"
#include "fast/reed_solomon.h"
#include "fast/slip_repair.h"
#include "fast/zero_free.h"

namespace {

// The length goes as two base-255 digits, each sent one higher so that neither is zero: 1000 = 3 ×
// 255 + 235 goes as 4 and 236.
constexpr std::size_t kLengthDigit = 255;
// Two length digits of 01 to FF.
constexpr std::size_t kLongestStuffed = kLengthDigit * kLengthDigit - 1;

}  // namespace

ProtectedLayout LayoutFor(std::size_t stuffed, std::size_t parity) {
  const std::size_t codewords = InterleavedCodewords(stuffed, parity);
  return {.stuffed = stuffed,
          .parity = parity,
          .codewords = codewords,
          .lineCharacters = kProtectedHead + stuffed + ZeroFreeSize(codewords * parity)};
}

std::optional<std::size_t> MarkedParity(std::string_view collected) {
  if (!LooksProtected(collected)) return std::nullopt;
  const std::size_t parity = 2 * static_cast<std::size_t>(static_cast<unsigned char>(collected[1]) - kProtectedMark);
  if (!ReedSolomon::ValidParity(parity)) return std::nullopt;
  return parity;
}

std::optional<ProtectedLayout> StatedLayout(std::string_view collected) {
  const std::optional<std::size_t> parity = MarkedParity(collected);
  const auto high = static_cast<unsigned char>(collected[0]);
  const auto low = static_cast<unsigned char>(collected[2]);
  if (!parity || high == 0 || low == 0) return std::nullopt;
  const std::size_t stuffed = kLengthDigit * (high - 1u) + (low - 1u);
  if (stuffed == 0 || stuffed > kLongestStuffed) return std::nullopt;
  return LayoutFor(stuffed, *parity);
}

// Without the cast, a mark of 0x80 in a signed char would compare as -128 and not be recognized.
bool LooksProtected(std::string_view collected) {
  // The head alone is one too: a character damaged into a zero may cut the frame right after it.
  return collected.size() >= kProtectedHead && static_cast<unsigned char>(collected[1]) >= kProtectedMark;
}

void ProtectFrame(std::string_view stuffed, std::size_t parity, std::string& out) {
  const auto mark = static_cast<char>(kProtectedMark | (parity / 2));
  // `stuffed` must hold at most 65024 characters: at 65025 this digit would be 256, which the cast
  // turns into a zero.
  out.push_back(static_cast<char>(1 + stuffed.size() / kLengthDigit));
  out.push_back(mark);
  out.push_back(static_cast<char>(1 + stuffed.size() % kLengthDigit));
  out.append(stuffed);
  ZeroFreeEncode(InterleavedParity(stuffed, parity), out);
}

std::optional<ProtectedLayout> OwnLayout(std::string_view collected) {
  const std::optional<std::size_t> marked = MarkedParity(collected);
  if (!marked) return std::nullopt;
  const std::size_t parity = *marked;
  // The length grows with the stuffed length, the parity by whole codewords: each count of
  // codewords leaves one stuffed length to try.
  for (std::size_t codewords = 1;; ++codewords) {
    const std::size_t around = kProtectedHead + ZeroFreeSize(codewords * parity);
    // Once head and parity fill the collection, more codewords would only take more room, so the
    // search ends.
    if (around >= collected.size()) return std::nullopt;
    const std::size_t stuffed = collected.size() - around;
    if (stuffed > kLongestStuffed) continue;
    // The guess holds only if the length it leaves needs just that many codewords: at parity 32 a
    // codeword carries 223 stuffed characters, so a guess of 2 fits 224 to 446.
    if (InterleavedCodewords(stuffed, parity) == codewords) return LayoutFor(stuffed, parity);
  }
}

Unprotected DecodeCodewords(std::string stuffed, std::string_view parity, const ProtectedLayout& layout,
                            std::optional<std::size_t> erased) {
  // Corrects `stuffed` in place, so it has to run before the string is moved into the result.
  const InterleavedOutcome outcome = CorrectInterleaved(stuffed, parity, layout.parity, erased);
  return Unprotected{.stuffed = std::move(stuffed),
                     .parity = layout.parity,
                     .codewords = outcome.codewords,
                     .corrected = outcome.corrected,
                     .uncorrectable = outcome.uncorrectable,
                     .reading = FrameReading::AsStated};
}

Unprotected UnprotectAt(std::string_view collected, const ProtectedLayout& layout) {
  const std::size_t parityAt = kProtectedHead + layout.stuffed;
  return DecodeCodewords(std::string(collected.substr(kProtectedHead, layout.stuffed)),
                         ZeroFreeDecode(collected.substr(parityAt)), layout);
}

namespace {

// A reading at another length than the stated one counts only when every codeword decodes.
std::optional<Unprotected> WhollyDecoded(std::optional<Unprotected> read) {
  if (read && read->uncorrectable > 0) return std::nullopt;
  return read;
}

std::optional<Unprotected> AtOwnLength(std::string_view collected) {
  // Of the head only the mark counts here, not the length digits. Codewords beyond repair may
  // remain in the result, so callers check for them.
  const std::optional<ProtectedLayout> own = OwnLayout(collected);
  if (!own) return std::nullopt;
  Unprotected read = UnprotectAt(collected, *own);
  read.reading = FrameReading::OwnLength;
  return read;
}

}  // namespace

std::optional<Unprotected> UnprotectFrame(std::string_view collected) {
  const std::optional<ProtectedLayout> layout = StatedLayout(collected);
  if (!layout) return WhollyDecoded(AtOwnLength(collected));
  // Returned even with codewords beyond repair; `uncorrectable` tells the caller how many.
  if (layout->lineCharacters == collected.size()) return UnprotectAt(collected, *layout);
  // A frame one character off its stated length has slipped far more often than its head was damaged
  // just so, and at its own length a slip can decode by chance, a character put right per codeword.
  const bool oneOff = collected.size() + 1 == layout->lineCharacters || collected.size() == layout->lineCharacters + 1;
  return oneOff ? PutSlipRight(collected, *layout) : WhollyDecoded(AtOwnLength(collected));
}

std::optional<std::string> WithMarkPutRight(std::string_view collected) {
  if (collected.size() <= kProtectedHead) return std::nullopt;
  std::optional<std::string> found;
  for (int bit = 0; bit < 8; ++bit) {
    std::string marked(collected);
    // A mark of 0x90 that lost bit 7 arrives as 0x10; flipping that bit back names parity 32
    // again.
    marked[1] = static_cast<char>(marked[1] ^ (1 << bit));
    const std::optional<ProtectedLayout> stated = StatedLayout(marked);
    if (!stated || stated->lineCharacters != collected.size()) continue;
    // Two marks that both fit the length leave the parity in doubt, so neither is taken.
    if (found) return std::nullopt;
    found = std::move(marked);
  }
  return found;
}

bool DamagedHeadOfOneFrame(std::string_view collected) {
  const std::optional<ProtectedLayout> stated = StatedLayout(collected);
  if (!stated || stated->lineCharacters >= collected.size()) return false;
  const std::optional<Unprotected> own = AtOwnLength(collected);
  // Both conditions are needed: when the stated part decodes as well, the head is believed and the
  // rest is taken for another frame.
  return own && own->uncorrectable == 0 &&
         UnprotectAt(collected.substr(0, stated->lineCharacters), *stated).uncorrectable > 0;
}
