// UTF-32 text (WCHAR on Linux) to UTF-8, for Pango, window titles and fontconfig.
// Private to the layer.
//
// Implements: AppendUtf8, Utf8.
// Limits: what is not a character (a surrogate, a value above U+10FFFF)
// becomes U+FFFD, and so does U+0000: every UTF-8 consumer here reads a
// NUL as the end of the text (a window manager reading a title, C strings)
// or rejects the whole text (Pango), while Windows draws a counted string's
// NUL as a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace w32 {

inline void AppendUtf8(std::string& out, uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

inline std::string Utf8(const wchar_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) AppendUtf8(out, uint32_t(text[i]));
  return out;
}

inline std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

}  // namespace w32
