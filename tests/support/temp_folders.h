#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "tests/support/temporary_folder.h"

// A temporary folder for one test: each end's working directory "a" and "b", the files to send in
// "send", and "outside", which nothing the program does may touch. Removed with everything in it.
struct TempFolders {
  TempFolders() {
    for (const auto& folder : {a(), b(), send(), outside()}) std::filesystem::create_directory(folder);
  }

  std::filesystem::path a() const { return root / "a"; }
  std::filesystem::path b() const { return root / "b"; }
  std::filesystem::path send() const { return root / "send"; }
  std::filesystem::path outside() const { return root / "outside"; }

  // Writes a file to send; returns its path.
  std::string Put(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = send() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  TemporaryFolder temporary{"seriaktar-transfer"};
  const std::filesystem::path& root = temporary.path();
};

inline std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below `folder` with its content (or its link target), to see that nothing changed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string key = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      entries[key] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[key] = Content(entry.path());
    } else {
      entries[key] = "(other)";
    }
  }
  return entries;
}

inline std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(generator));
  return bytes;
}
