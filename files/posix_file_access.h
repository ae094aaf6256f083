#pragma once

#include <string>

#include "files/folder_walk.h"
#include "ports/file_access.h"
#include "posix/unique_fd.h"

// File access on POSIX. Received files go into one working directory, held open from the start so
// that a later change of the process's current directory does not move them.
class PosixFileAccess final : public FileAccess {
 public:
  // The working directory is `directory` as it is now; by default the current directory.
  explicit PosixFileAccess(const std::string& directory = ".");

  bool Exists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  std::vector<std::string> FilesBelow(const std::string& folder) override;
  Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path, std::uint64_t offset) override;
  // Never opens what is already there: an existing regular file is unlinked and a new one created
  // in its place, so a hard link to a file elsewhere leaves that file as it was.
  Result<std::unique_ptr<WritableFile>> CreateForWriting(const std::string& name, Existing existing) override;
  Result<std::unique_ptr<WritableFile>> OpenForAppending(const std::string& name) override;
  Result<void> RemoveWorkingFile(const std::string& name) override;
  // A symbolic link of that name in the working directory is not followed, as creation never
  // follows one.
  bool IsWorkingFile(const std::string& name, const std::string& path) override;
  std::string Reason(const Failure& failure) const override;

 private:
  // Where `name` lies: the open folder below the working directory that holds it, and its last
  // component.
  struct Place {
    UniqueFd below;  // the folders of a name of several components
    int folder = -1;
    std::string leaf;
  };
  Result<Place> PlaceOf(const std::string& name, MissingFolders missing) const;
  static Result<std::unique_ptr<WritableFile>> CreateIn(int folder, const std::string& name, const std::string& leaf,
                                                        Existing existing);
  static Result<std::unique_ptr<WritableFile>> AppendIn(int folder, const std::string& name, const std::string& leaf);

  std::string directory_;
  UniqueFd directoryFd_;
  int directoryError_ = 0;  // errno of opening the working directory, when that failed
};
