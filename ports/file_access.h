#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A file opened for reading bytes one at a time, positioned at its first byte. Closed when destroyed.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Length in bytes when the file was opened.
  virtual std::uint64_t Length() const = 0;
  // The next byte, or nullopt at the end of the file or after a read error.
  virtual std::optional<std::uint8_t> ReadByte() = 0;
  // True once a read has failed (as opposed to meeting the end).
  virtual bool ReadFailed() const = 0;
};

// A file created for writing bytes one at a time from its start.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // False once a write has failed; later writes are then not attempted.
  virtual bool WriteByte(std::uint8_t byte) = 0;
  // Hands the bytes written so far to the system, so they survive the program (not a sync to the
  // disk); false once a write has failed.
  virtual bool Flush() = 0;
  // Flushes and closes; true only when every byte written reached the disk.
  virtual bool Close() = 0;
  // Why the first failed write or the close failed (the system's text), or "" while none did.
  virtual std::string FailureReason() const = 0;
};

template <typename File>
struct OpenResult {
  std::unique_ptr<File> file;  // null when opening failed
  std::string error;           // the reason, in Turkish, when it failed
  int errorNumber = 0;         // the system's errno of the failure; 0 for a reason of the program's own
};

// What creating a file does with an existing regular file of that name.
enum class Existing { Replace, Keep };

// File access for uploads and downloads. Paths and names are local (UTF-8) strings.
class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // True only for an existing regular file that is not hidden (a name beginning with ".").
  virtual bool Exists(const std::string& path) = 0;
  // True only for an existing folder that is not hidden.
  virtual bool IsFolder(const std::string& path) = 0;
  // The files below `folder` that Exists would take, at any depth, as paths relative to it with "/"
  // between their components, in name order; hidden names and symbolic links are passed over, and
  // so is what lies below them.
  virtual std::vector<std::string> FilesBelow(const std::string& folder) = 0;
  virtual OpenResult<ReadableFile> OpenForReading(const std::string& path) = 0;
  // Creates `name` in the working directory. A regular file of that name is replaced, or with Keep
  // left as it is and the creation refused (EEXIST). Refuses names that could reach outside it,
  // symbolic links, FIFOs and devices. A name of several components ("a/b/c.txt") is created in
  // those folders below the working directory, each made when missing; a component that is empty,
  // "." or "..", or a symbolic link or anything else than a folder where a folder is due, is refused.
  virtual OpenResult<WritableFile> CreateForWriting(const std::string& name, Existing existing) = 0;
  // True when `name` in the working directory is the very file at `path` (same device and inode),
  // under whatever name or link it is reached.
  virtual bool IsWorkingFile(const std::string& name, const std::string& path) = 0;
};
