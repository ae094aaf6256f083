#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ports/file_access.h"
#include "ports/file_transfer.h"
#include "transfer/partial_files.h"

// The fast mode's partial files on disk (partial_files.h): what a resume finds kept of a file, the
// record beside each partial, the partial's move to its own name once whole, and the removal of
// partials left over from long ago.
class PartialStore {
 public:
  explicit PartialStore(FileAccess& files) : files_(files) {}

  // What `partial` holds of the file `announced`: its bytes, with their length and CRC-32, when its
  // record tells the same file (name, size and date); another version when the record tells
  // another; nothing when there is no record, or no partial that can be read and is no longer than
  // the file.
  KeptPart Kept(const std::string& partial, const PartialRecord& announced);
  Result<void> WriteRecord(const std::string& partial, const PartialRecord& record);
  // Gives `partial` the first of `wanted`, "wanted (2)", ... that `inUse` does not hold and no file
  // on disk has, never replacing one; then drops its record and sets `modified` on it. The name taken.
  Result<std::string> Promote(const std::string& partial, const std::string& wanted,
                              const std::function<bool(const std::string&)>& inUse,
                              const std::optional<FileTime>& modified);
  // Removes `partial` and its record.
  Result<void> Remove(const std::string& partial);
  // Removes the partials and records last changed before `before`; the partials removed.
  std::vector<std::string> RemoveOlderThan(FileTime before);

 private:
  std::optional<PartialRecord> ReadRecord(const std::string& partial);
  // The length and CRC-32 of the partial's bytes, or nothing when it cannot be read whole or is
  // longer than `most`.
  std::optional<FileCheck> CheckOf(const std::string& partial, std::uint64_t most);

  FileAccess& files_;
};
