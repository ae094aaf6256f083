#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ports/file_transfer.h"

// A file received in the fast mode is written under a hidden name beside the one it is to have,
// with a small record next to it, and takes its own name only once it has arrived whole. Received
// names never begin with "." (IsStorableName), so a partial's name never meets a real file's.

inline constexpr std::string_view kPartialEnding = ".seriaktar-part";
inline constexpr std::string_view kRecordEnding = ".seriaktar-part.info";

// "tatil/deniz.jpg" gives "tatil/.deniz.jpg.seriaktar-part"; a last component too long for that
// and its record gives "." and the CRC-32 of it in hex instead.
std::string PartialName(std::string_view stored);
// The record beside the partial `partial`.
std::string RecordName(std::string_view partial);

// True when the last component of `name` is hidden and ends in `ending`, as the names above are.
bool IsPartialName(std::string_view name, std::string_view ending);

// What the record holds: the file as its sender announced it, for a later resume.
struct PartialRecord {
  std::uint64_t size = 0;
  std::optional<FileTime> modified;  // none: the sender did not tell
  std::string name;                  // as announced, UTF-8
  friend bool operator==(const PartialRecord&, const PartialRecord&) = default;
};

// The longest record read back; a longer file is no record of this program's.
inline constexpr std::size_t kLongestRecord = 8192;

std::string EncodeRecord(const PartialRecord& record);
// Nothing for text that is not a record as EncodeRecord writes it.
std::optional<PartialRecord> DecodeRecord(std::string_view text);
