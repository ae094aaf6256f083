#include "transfer/file_error.h"

#include <cstring>

std::string FileError(std::string_view failure, std::string_view file, std::string_view reason) {
  std::string text{failure};
  text += " {";
  text += file;
  text += "}: ";
  text += reason;
  return text;
}

std::string SystemReason(int error) { return std::strerror(error); }
