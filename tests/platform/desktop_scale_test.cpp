// How the desktop backends read a scale written as text (MARBELQUIST_SCALE,
// GDK_SCALE, Xft.dpi): one decimal number with blanks around it, or nothing;
// whatever the text says, the scale is 0 (the caller's default) or 1 to 4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/backends/desktop.h"

namespace {

using w32::desktop::ParseScale;

TEST(DesktopScale, OneDecimalNumberWithBlanksElseNothing) {
  struct Case {
    std::string_view text;
    double perUnit;
    double expected;
  } cases[] = {
      {"2", 1, 2},
      {"1.5", 1, 1.5},
      {"  2", 1, 2},
      {"1.5 ", 1, 1.5},
      {"\t1.25\t", 1, 1.25},
      {"2.", 1, 2},
      {"1.75000000000000000000000001", 1, 1.75},
      {"4.0000001", 1, 4},  // within 1/48 of 4
      {"2.01", 1, 2},
      {"1.1", 1, 1.1},
      // Out of range: the nearest scale there is.
      {"5", 1, 4},
      {"0.5", 1, 1},
      {".5", 1, 1},
      {"1000000000000000000000000000000000000000", 1, 4},
      // Not a scale.
      {"", 1, 0},
      {"   ", 1, 0},
      {".", 1, 0},
      {"0", 1, 0},
      {"0.000", 1, 0},
      {"0x2", 1, 0},
      {"0x1p1", 1, 0},
      {"1e0", 1, 0},
      {"2abc", 1, 0},
      {"1,5", 1, 0},
      {"+2", 1, 0},
      {"-2", 1, 0},
      {"2 2", 1, 0},
      {"inf", 1, 0},
      {"nan", 1, 0},
      {std::string_view("2\0junk", 6), 1, 0},
      // Dots per inch.
      {"96", 96, 1},
      {"144", 96, 1.5},
      {"120", 96, 1.25},
      {" 192 ", 96, 2},
      {"192.0", 96, 2},
      {"72", 96, 1},
      {"480", 96, 4},
      {"192abc", 96, 0},
      {"1e308", 96, 0},
      {"0", 96, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseScale(c.text, c.perUnit), c.expected)
        << '"' << std::string(c.text) << "\" per " << c.perUnit;
  }
}

TEST(DesktopScale, WholeOnlyTakesDigitsAlone) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"2", 2}, {" 3 ", 3}, {"9", 4}, {"2.0", 0}, {"1.5", 0}, {"0", 0}, {"2x", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseScale(c.text, 1, true), c.expected) << c.text;
}

TEST(DesktopScale, TheEnvironmentAsksMarbelquistFirstThenGdk) {
  struct Case {
    const char* ours;
    const char* gdk;
    double expected;
  } cases[] = {
      {"1.5 ", "3", 1.5}, {nullptr, "2", 2},     {"0x2", "3", 3},
      {"abc", "1.5", 0},  {nullptr, nullptr, 0}, {"8", nullptr, 4},
  };
  for (const Case& c : cases) {
    for (auto [name, value] : {std::pair{"MARBELQUIST_SCALE", c.ours}, {"GDK_SCALE", c.gdk}}) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(w32::desktop::ScaleFromEnvironment(), c.expected)
        << (c.ours ? c.ours : "(unset)") << " / " << (c.gdk ? c.gdk : "(unset)");
  }
  unsetenv("MARBELQUIST_SCALE");
  unsetenv("GDK_SCALE");
}

}  // namespace
