#pragma once

#include <string>
#include <string_view>

// `bytes` as two lowercase hex digits each, spaced: "01 ff 3a".
std::string Hex(std::string_view bytes);
