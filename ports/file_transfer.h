#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the layers say to one another about the files that cross: how many move at once each way,
// the check that shows a file arrived as it was sent, and what became of it at its receiver.

// Upload slots, and as many download slots. Inside the program a slot is 0 to 2; the wire and the
// window show it as 1 to 3.
inline constexpr int kSlotCount = 3;

inline constexpr bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

// How many bytes a file had and the CRC-32 (ISO-HDLC, as in zip) of them all.
struct FileCheck {
  std::uint64_t length = 0;
  std::uint32_t crc32 = 0;
  friend bool operator==(const FileCheck&, const FileCheck&) = default;
};

// What a file's announcement tells its receiver: all of the file but its bytes.
struct FileAnnouncement {
  std::uint64_t size = 0;
  std::string name;  // UTF-8, as the sender gives it (a relative name keeps its folders)
  friend bool operator==(const FileAnnouncement&, const FileAnnouncement&) = default;
};

// What became of a file at its receiver, who tells the sender as soon as it knows.
enum class FileOutcome : std::uint8_t {
  Stored = 0,     // every byte reached the disk and the file's checks held: logged as saved
  NotWhole = 1,   // stored with the bytes that arrived, which are not those sent
  NotStored = 2,  // refused, or its creation or a write failed: the sender stops sending it
};

// What becomes of the part of a file whose download its user cancels: kept on disk as it arrived,
// or removed.
enum class PartChoice : std::uint8_t { Keep, Remove };

// How a download ended in the fast mode: the count and CRC-32 that the sender's close carried, or
// nothing when a new announcement in the slot ended it. The receiver compares them with its own.
struct DownloadEnd {
  std::optional<FileCheck> sent;
};
