// Text at the layer's edge with ICU: WCHAR (UTF-32 here) to and from ICU's
// UTF-16 strings. Private to the layer.
//
// Implements: Utf16FromWide, WideFromUtf16.
// Limits: unpaired surrogates and values above U+10FFFF become U+FFFD.
#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>
#include <vector>

namespace w32 {

inline icu::UnicodeString Utf16FromWide(std::wstring_view text) {
  std::vector<UChar32> code(text.begin(), text.end());
  return icu::UnicodeString::fromUTF32(code.data(), static_cast<int32_t>(code.size()));
}

inline std::wstring WideFromUtf16(const icu::UnicodeString& text) {
  std::wstring out;
  out.reserve(static_cast<size_t>(text.length()));
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    out.push_back(U_IS_SURROGATE(c) ? L'\uFFFD' : static_cast<wchar_t>(c));
  }
  return out;
}

}  // namespace w32
