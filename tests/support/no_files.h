/*
 * Answers each call without touching a disk: questions get false or an empty list, while opening,
 * creating, appending and removing fail with ENOENT, carrying the path or name asked for.
 */
#pragma once

#include <cerrno>
#include <string>

#include "ports/file_access.h"

// File access for tests that never touch a file: nothing exists, nothing opens.
struct NoFiles final : FileAccess {
  bool Exists(const std::string&) override { return false; }
  bool IsFolder(const std::string&) override { return false; }
  std::vector<std::string> FilesBelow(const std::string&) override { return {}; }
  Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path, std::uint64_t) override {
    return Missing(path);
  }
  Result<std::unique_ptr<WritableFile>> CreateForWriting(const std::string& name, Existing) override {
    return Missing(name);
  }
  Result<std::unique_ptr<WritableFile>> OpenForAppending(const std::string& name) override { return Missing(name); }
  // Removal fails as well, so a caller that tidies up after itself sees an error here, not a
  // silent success.
  Result<void> RemoveWorkingFile(const std::string& name) override { return Missing(name); }
  bool IsWorkingFile(const std::string&, const std::string&) override { return false; }
  // Empty for every failure, so text built from it carries no reason.
  std::string Reason(const Failure&) const override { return {}; }

 private:
  static Failure Missing(const std::string& subject) {
    return {.kind = Failure::Kind::System, .errorNumber = ENOENT, .subject = subject, .detail = {}};
  }
};
