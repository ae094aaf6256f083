#pragma once

#include <string>

#include "ports/file_access.h"

// File access for tests that never touch a file: nothing exists, nothing opens.
struct NoFiles final : FileAccess {
  bool Exists(const std::string&) override { return false; }
  bool IsFolder(const std::string&) override { return false; }
  std::vector<std::string> FilesBelow(const std::string&) override { return {}; }
  OpenResult<ReadableFile> OpenForReading(const std::string&) override { return {}; }
  OpenResult<WritableFile> CreateForWriting(const std::string&, Existing) override { return {}; }
  bool IsWorkingFile(const std::string&, const std::string&) override { return false; }
};
