/*
 * Makes a uniquely named folder with mkdtemp, which fills in the X's in place, and removes the
 * whole tree on destruction, ignoring errors there.
 */
#include "tests/faults/temporary_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
