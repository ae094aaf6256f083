/*
 * Decides whether an interrupted download can be resumed, by matching a partial and its record
 * against a new announcement, and later renames the partial to its final name or removes it. Where
 * both files go, the order of the steps decides what a failure halfway leaves behind.
 */
#include "transfer/partial_store.h"

#include <array>
#include <cerrno>

#include "transfer/file_check.h"
#include "transfer/free_name.h"

namespace {

constexpr std::size_t kCheckChunk = 64 * 1024;

}  // namespace

KeptPart PartialStore::Kept(const std::string& partial, const PartialRecord& announced) {
  const std::optional<PartialRecord> record = ReadRecord(partial);
  if (!record) return {};
  // A readable record that differs in size, time or name is told apart from no record at all, and
  // the partial is not read.
  if (record != announced) return {.state = KeptPart::State::Changed, .prefix = {}};
  const std::optional<FileCheck> check = CheckOf(partial, announced.size);
  if (!check) return {};
  return {.state = KeptPart::State::Kept, .prefix = *check};
}

std::optional<PartialRecord> PartialStore::ReadRecord(const std::string& partial) {
  Result<std::unique_ptr<ReadableFile>> opened = files_.OpenWorkingForReading(RecordName(partial));
  // The length is checked before the buffer is made, so a huge file costs no memory.
  if (!opened || (*opened)->Length() > kLongestRecord) return std::nullopt;
  std::string text(static_cast<std::size_t>((*opened)->Length()), '\0');
  if ((*opened)->Read(text) != text.size()) return std::nullopt;
  return DecodeRecord(text);
}

std::optional<FileCheck> PartialStore::CheckOf(const std::string& partial, std::uint64_t most) {
  Result<std::unique_ptr<ReadableFile>> opened = files_.OpenWorkingForReading(partial);
  if (!opened || (*opened)->Length() > most) return std::nullopt;
  ReadableFile& file = **opened;
  FileCheck check;
  std::array<char, kCheckChunk> chunk{};
  while (const std::size_t read = file.Read(chunk)) AddToCheck(check, std::string_view(chunk.data(), read));
  // The loop ends on a read of 0, which a failure can give as well as the file's end, so the two
  // are told apart here.
  if (file.ReadFailed() || check.length != file.Length()) return std::nullopt;
  return check;
}

Result<void> PartialStore::WriteRecord(const std::string& partial, const PartialRecord& record) {
  Result<std::unique_ptr<WritableFile>> created = files_.CreateForWriting(RecordName(partial), Existing::Replace);
  if (!created) return created.failure();
  if (Result<void> written = (*created)->Write(EncodeRecord(record)); !written) return written;
  // Close's result counts too, since a write error may show only then.
  return (*created)->Close();
}

Result<std::string> PartialStore::Promote(const std::string& partial, const std::string& wanted,
                                          const std::function<bool(const std::string&)>& inUse,
                                          const std::optional<FileTime>& modified) {
  std::string chosen;
  const Result<void> renamed = FirstFreeName<void>(
      wanted, 1, inUse, [&](const std::string& name) { return files_.RenameKeeping(partial, name); }, chosen);
  // Returning before the record is removed leaves the partial and its record together, so a later
  // resume still finds both.
  if (!renamed) return renamed.failure();
  (void)files_.RemoveWorkingFile(RecordName(partial));  // a record left over goes with the stale ones
  if (modified) (void)files_.SetModified(chosen, *modified);  // the file is whole all the same
  return chosen;
}

Result<void> PartialStore::Remove(const std::string& partial) {
  (void)files_.RemoveWorkingFile(RecordName(partial));  // a record left alone offers nothing: no partial reads
  return files_.RemoveWorkingFile(partial);
}

std::vector<std::string> PartialStore::RemoveOlderThan(FileTime before) {
  std::vector<std::string> removed;
  for (const std::string_view ending : {kPartialEnding, kRecordEnding}) {
    for (const WorkingFile& file : files_.WorkingFilesEndingIn(ending)) {
      // Removal comes last in the test, so it runs only for an old enough file with a fitting
      // name. A file modified exactly at `before` stays, and one that cannot be removed is not
      // listed.
      if (!IsPartialName(file.name, ending) || file.modified >= before || !files_.RemoveWorkingFile(file.name)) continue;
      if (ending == kPartialEnding) removed.push_back(file.name);
    }
  }
  return removed;
}
