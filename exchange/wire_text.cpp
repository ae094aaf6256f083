#include "exchange/wire_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// One iconv descriptor per direction, opened on first use and kept for the program's life.
class Converter {
 public:
  // Both directions are between UTF-8 and WINDOWS-1254, which every glibc converts: a library that
  // cannot is not one the program can run on, so there is nothing to report but the library.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "seriaktar: iconv cannot convert %s to %s\n", from, to);
      std::abort();
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`, calling onInvalid(in, out) to replace an unconvertible sequence; it must consume
  // at least one input byte.
  template <typename OnInvalid>
  std::string Run(std::string_view in, OnInvalid onInvalid) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t done = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) onInvalid(src, srcLeft, out);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Bytes of the character that starts at `src`: its lead byte and the continuation bytes after it.
std::size_t Utf8CharacterLength(const char* src, std::size_t left) {
  std::size_t length = 1;
  while (length < left && length < 4 && (static_cast<unsigned char>(src[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace

std::string ToWire(std::string_view utf8) {
  static Converter toWire("WINDOWS-1254", "UTF-8");
  return toWire.Run(utf8, [](char*& src, std::size_t& left, std::string& out) {
    const std::size_t skip = Utf8CharacterLength(src, left);
    src += skip;
    left -= skip;
    out += '?';
  });
}

std::string FromWire(std::string_view wire) {
  static Converter fromWire("UTF-8", "WINDOWS-1254");
  return fromWire.Run(wire, [](char*& src, std::size_t& left, std::string& out) {
    const auto byte = static_cast<unsigned char>(*src);
    out += static_cast<char>(0xC0 | (byte >> 6));  // U+0080..U+00FF in two UTF-8 bytes
    out += static_cast<char>(0x80 | (byte & 0x3F));
    ++src;
    --left;
  });
}
