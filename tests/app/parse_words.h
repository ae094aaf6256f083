#pragma once

#include <string>
#include <vector>

#include "app/options.h"

// The options of a command line given as its words, without the program's name.
inline Options ParseWords(std::vector<std::string> words) {
  words.insert(words.begin(), "seriaktar");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(words.size()), argv.data());
}
