// The layer's one UTF-32 to UTF-8 conversion, used for Pango, window titles and
// font names.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/utf8.h"

namespace {

// A null, a surrogate, a negative value or one above 0x10FFFF must each become EF BF BD, the bytes
// of U+FFFD, and not be dropped.
TEST(Utf8, EncodesCharactersAndReplacesWhatIsNotOne) {
  struct Case {
    const char* name;
    std::wstring text;
    // A hex escape takes in every hex digit after it, so the null row keeps "b" in its own
    // literal.
    std::string utf8;
  } cases[] = {
      {"ascii", L"Time 12:05", "Time 12:05"},
      {"two bytes", L"\u00e9", "\xC3\xA9"},
      {"three bytes", L"\u20ac", "\xE2\x82\xAC"},
      {"four bytes", std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80"},
      {"last character", std::wstring(1, wchar_t(0x10FFFF)), "\xF4\x8F\xBF\xBF"},
      {"null", std::wstring(L"a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"surrogate", std::wstring(1, wchar_t(0xD800)), "\xEF\xBF\xBD"},
      {"beyond Unicode", std::wstring(1, wchar_t(0x110000)), "\xEF\xBF\xBD"},
      {"negative", std::wstring(1, wchar_t(-5)), "\xEF\xBF\xBD"},
      {"empty", L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(w32::Utf8(c.text), c.utf8);
    // The length decides where the text ends: L"a\0b" passes 3, so the b after the null must still
    // come out.
    EXPECT_EQ(w32::Utf8(c.text.data(), c.text.size()), c.utf8);
  }
}

}  // namespace
