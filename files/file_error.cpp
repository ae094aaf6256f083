/*
 * Joins its parts into one line shaped as failure {file}: reason.
 */
#include "files/file_error.h"

std::string FileError(std::string_view failure, std::string_view file, std::string_view reason) {
  std::string text{failure};
  text += " {";
  text += file;
  text += "}: ";
  text += reason;
  return text;
}
