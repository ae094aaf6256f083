#pragma once

#include <string_view>

#include "ports/file_transfer.h"

// `bytes`, the next of a file, have passed: `check` counts them and takes them into its CRC-32.
void AddToCheck(FileCheck& check, std::string_view bytes);
