#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ports/result.h"

// A file opened for reading, positioned where it was opened at. Closed when destroyed.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Length in bytes of the whole file when it was opened.
  virtual std::uint64_t Length() const = 0;
  // Fills `into` with the next bytes and says how many: fewer only at the end of the file or after
  // a read error, 0 once there is none.
  virtual std::size_t Read(std::span<char> into) = 0;
  // True once a read has failed (as opposed to meeting the end).
  virtual bool ReadFailed() const = 0;
};

// A file opened for writing, after its last byte. Its failures name it as it was asked for.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Once a write has failed, later ones are not attempted and give that first failure again.
  virtual Result<void> Write(std::string_view bytes) = 0;
  // Hands the bytes written so far to the system, so they survive the program (not a sync to the
  // disk); fails once a write has failed.
  virtual Result<void> Flush() = 0;
  // Flushes and closes; done only when every byte written reached the disk.
  virtual Result<void> Close() = 0;
};

// What creating a file does with an existing regular file of that name.
enum class Existing { Replace, Keep };

// File access for uploads and downloads. Paths and names are local (UTF-8) strings. A failure's
// subject is the path or name it was asked for.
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
  // Opens a regular file for reading from byte `offset` on (past its end, the first read meets it).
  virtual Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path, std::uint64_t offset) = 0;
  // Creates `name` in the working directory. A regular file of that name is replaced, or with Keep
  // left as it is and the creation refused (EEXIST). Refuses names that could reach outside it,
  // symbolic links, FIFOs and devices. A name of several components ("a/b/c.txt") is created in
  // those folders below the working directory, each made when missing; a component that is empty,
  // "." or "..", or a symbolic link or anything else than a folder where a folder is due, is refused.
  virtual Result<std::unique_ptr<WritableFile>> CreateForWriting(const std::string& name, Existing existing) = 0;
  // Opens the existing regular file `name` of the working directory for writing after its last
  // byte, with the same refusals as CreateForWriting; a missing file is not created (ENOENT).
  virtual Result<std::unique_ptr<WritableFile>> OpenForAppending(const std::string& name) = 0;
  // Removes the regular file `name` of the working directory, with the same refusals as
  // OpenForAppending: a symbolic link or anything but a regular file is left as it is.
  virtual Result<void> RemoveWorkingFile(const std::string& name) = 0;
  // True when `name` in the working directory is the very file at `path` (same device and inode),
  // under whatever name or link it is reached.
  virtual bool IsWorkingFile(const std::string& name, const std::string& path) = 0;
  // Why a failure of this access happened, in Turkish, fit to follow "...: " in a line of the window.
  virtual std::string Reason(const Failure& failure) const = 0;
};
