// The bounded formatter: always terminated within the buffer, wide strings by %ls.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "render/kit.h"

namespace {

TEST(FormatText, FitsTruncatesAndAlwaysTerminates) {
  struct Case {
    size_t size;
    const wchar_t* expected;
  } cases[] = {
      {32, L"12:05:09 PM"},
      {12, L"12:05:09 PM"},  // exactly fits with its terminator
      {8, L"12:05:0"},       // cut, still terminated
      {1, L""},
  };
  for (const Case& c : cases) {
    WCHAR buffer[40];
    wmemset(buffer, L'#', 40);
    FormatText(buffer, c.size, L"%02d:%02u:%02u %ls", 12, 5u, 9u, L"PM");
    EXPECT_EQ(std::wstring(buffer), c.expected) << "size " << c.size;
    EXPECT_EQ(buffer[c.size], L'#') << "wrote past the buffer, size " << c.size;
  }
}

TEST(FormatText, ArrayFormTakesTheSizeFromTheBuffer) {
  WCHAR small[8];
  FormatText(small, L"%ls  %ls", L"Wed, Jul 15", L"AM");
  EXPECT_EQ(std::wstring(small), L"Wed, Ju");
  WCHAR day[48];
  FormatText(day, L"DAY %03d", 7);
  EXPECT_EQ(std::wstring(day), L"DAY 007");
}

}  // namespace
