/*
 * Derives the hidden names of a partial file and its record, and converts the record to and from
 * text. Decoding accepts only the order of heading, size, modification time and name that encoding
 * writes. It gives nothing on a mismatch, so a damaged record never yields half-filled values.
 */
#include "transfer/partial_files.h"

#include <charconv>
#include <cstdio>

#include "transfer/download_names.h"
#include "transfer/file_check.h"

namespace {

constexpr std::string_view kRecordHeading = "seriaktar-part 1\n";
constexpr std::string_view kSizeKey = "size ";
constexpr std::string_view kModifiedKey = "modified ";
constexpr std::string_view kNameKey = "name ";
constexpr std::string_view kUnknown = "-";

// The value of the line `key` at the front of `text`, which then moves past it.
std::optional<std::string_view> TakeLine(std::string_view& text, std::string_view key) {
  const std::size_t end = text.find('\n');
  if (!text.starts_with(key) || end == std::string_view::npos) return std::nullopt;
  const std::string_view value = text.substr(key.size(), end - key.size());
  text.remove_prefix(end + 1);
  return value;
}

template <typename Number>
std::optional<Number> ReadNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number in range: "12x", "" and an overflowing value give nothing.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string PartialName(std::string_view stored) {
  const std::size_t separator = stored.rfind('/');
  const std::string_view folders = separator == std::string_view::npos ? "" : stored.substr(0, separator + 1);
  const std::string_view leaf = stored.substr(folders.size());
  std::string hidden = "." + std::string(leaf);
  // The record's ending, the longer of the two, sets the limit: a leaf of 234 bytes gives 1 + 234
  // + 20 = 255 and fits, one of 235 is replaced by its checksum. The same leaf gives the same
  // checksum, so the partial can be found again.
  if (hidden.size() + kRecordEnding.size() > kLongestName) {
    FileCheck check;
    AddToCheck(check, leaf);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", check.crc32);
    hidden = "." + std::string(hex);
  }
  return std::string(folders) + hidden + std::string(kPartialEnding);
}

bool IsPartialName(std::string_view name, std::string_view ending) {
  // Without a "/" rfind gives npos, and adding 1 wraps to 0, so the whole name is the leaf.
  const std::string_view leaf = name.substr(name.rfind('/') + 1);
  return leaf.starts_with('.') && leaf.size() > ending.size() && leaf.ends_with(ending);
}

std::string RecordName(std::string_view partial) { return std::string(partial) + ".info"; }

std::string EncodeRecord(const PartialRecord& record) {
  const std::string modified = record.modified ? std::to_string(*record.modified) : std::string(kUnknown);
  return std::string(kRecordHeading) + std::string(kSizeKey) + std::to_string(record.size) + "\n" +
         std::string(kModifiedKey) + modified + "\n" + std::string(kNameKey) + record.name + "\n";
}

std::optional<PartialRecord> DecodeRecord(std::string_view text) {
  if (!text.starts_with(kRecordHeading)) return std::nullopt;
  text.remove_prefix(kRecordHeading.size());
  const std::optional<std::string_view> size = TakeLine(text, kSizeKey);
  const std::optional<std::string_view> modified = TakeLine(text, kModifiedKey);
  if (!size || !modified || !text.starts_with(kNameKey) || !text.ends_with('\n')) return std::nullopt;
  // The name runs to the text's last newline, so one that holds a newline itself is read back
  // whole.
  PartialRecord record{.size = 0, .modified = std::nullopt,
                       .name = std::string(text.substr(kNameKey.size(), text.size() - kNameKey.size() - 1))};
  const std::optional<std::uint64_t> bytes = ReadNumber<std::uint64_t>(*size);
  if (!bytes) return std::nullopt;
  record.size = *bytes;
  // A "-" means no time was told; other text must be a number or the record is rejected.
  if (*modified != kUnknown) {
    record.modified = ReadNumber<FileTime>(*modified);
    if (!record.modified) return std::nullopt;
  }
  return record;
}
