// Dates written in the user's locale: the three pictures the pages use, the
// choice of locale from the environment, and the buffer contract.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/testing/testing.h"

namespace {

// Fields that are not passed stay zero, so wDayOfWeek says Sunday for every date built here and a
// weekday name in a result has to be worked out from year, month and day. Nothing is
// range-checked, which lets the contract test build month 13 or day 0.
SYSTEMTIME Date(int y, int m, int d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  return st;
}

// Returns a marker text on failure, so a refused call cannot pass for an empty result: the empty
// picture must give count 1, just the zero, and not 0.
std::wstring Format(const SYSTEMTIME& date, const wchar_t* picture) {
  wchar_t buffer[128] = {};
  const int count = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, picture, buffer, 128);
  if (count == 0) return L"<failed>";
  EXPECT_EQ(count, static_cast<int>(std::wcslen(buffer)) + 1) << "count includes the zero";
  return buffer;
}

// Encodes each wchar_t by itself as one, two or three bytes, so it holds for characters up to
// U+FFFF. The Cyrillic letter U+0434 becomes D0 B4, and U+6708, the month sign in the Japanese
// dates, becomes E6 9C 88.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Saves and restores the locale variables; each case sets its own.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      // Unset and set-but-empty are kept apart, because TearDown has to put back exactly the one
      // that was found.
      had_[i] = value != nullptr;
      // The text is copied before unsetenv, after which the pointer from getenv may no longer be
      // valid.
      saved_[i] = value != nullptr ? value : "";
      unsetenv(kNames[i]);
    }
  }
  void TearDown() override {
    // An override beats the environment and would outlive the test, so it is dropped along with
    // the variables.
    win32_testing::ClearLocaleOverride();
    for (int i = 0; i < 3; ++i) {
      if (had_[i]) {
        setenv(kNames[i], saved_[i].c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  // Null removes the variable, while "" sets it to an empty value; the precedence test needs both.
  static void SetOrClear(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_TIME", "LANG"};
  bool had_[3] = {};
  std::string saved_[3];
};

const SYSTEMTIME kFriday = Date(2026, 12, 18);

// SetUp has cleared LC_ALL and LC_TIME, so LANG alone decides here. Order and punctuation come
// from the picture and only the names from the locale: German abbreviations bring their own dots,
// so "ddd, MMM d" gives "Fr., Dez. 18".
TEST_F(LocaleTest, PagesPicturesInFourLocales) {
  // None of these glibc locales needs to be generated: ICU carries the names.
  const struct {
    const char* lang;
    const wchar_t* picture;
    const char* expected;
  } cases[] = {
      {"en_US.UTF-8", L"dddd, MMMM d, yyyy", "Friday, December 18, 2026"},
      {"en_US.UTF-8", L"ddd, MMM d", "Fri, Dec 18"},
      {"en_US.UTF-8", L"MMMM yyyy", "December 2026"},
      {"de_DE.UTF-8", L"dddd, MMMM d, yyyy", "Freitag, Dezember 18, 2026"},
      {"de_DE.UTF-8", L"ddd, MMM d", "Fr., Dez. 18"},
      {"de_DE.UTF-8", L"MMMM yyyy", "Dezember 2026"},
      {"ru_RU.UTF-8", L"dddd, MMMM d, yyyy", "пятница, декабря 18, 2026"},
      {"ru_RU.UTF-8", L"ddd, MMM d", "пт, дек. 18"},
      {"ru_RU.UTF-8", L"MMMM yyyy", "Декабрь 2026"},
      {"ru_RU.UTF-8", L"MMM yyyy", "Дек. 2026"},
      {"ja_JP.UTF-8", L"dddd, MMMM d, yyyy", "金曜日, 12月 18, 2026"},
      {"ja_JP.UTF-8", L"ddd, MMM d", "金, 12月 18"},
      {"ja_JP.UTF-8", L"MMMM yyyy", "12月 2026"},
  };
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Utf8(Format(kFriday, c.picture)), c.expected) << c.lang;
  }
}

// The first variable with a non-empty value wins: with LC_ALL and LC_TIME both "" the German LANG
// still counts. A name without a codeset or with an @ modifier is accepted, and C, POSIX or no
// variable at all gives English.
TEST_F(LocaleTest, LocaleComesFromLcAllThenLcTimeThenLang) {
  const struct {
    const char* lcAll;
    const char* lcTime;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "Dezember 2026"},
      {nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", "Декабрь 2026"},
      {"ja_JP.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", "12月 2026"},
      {"", "", "de_DE", "Dezember 2026"},
      {nullptr, nullptr, "fr_FR@euro", "Décembre 2026"},
      {nullptr, nullptr, "C", "December 2026"},
      {nullptr, nullptr, "POSIX", "December 2026"},
      {nullptr, nullptr, "C.UTF-8", "December 2026"},
      {nullptr, nullptr, nullptr, "December 2026"},
  };
  for (const auto& c : cases) {
    // All three are set or removed for each row, so no value leaks in from the row before.
    SetOrClear("LC_ALL", c.lcAll);
    SetOrClear("LC_TIME", c.lcTime);
    SetOrClear("LANG", c.lang);
    EXPECT_EQ(Utf8(Format(kFriday, L"MMMM yyyy")), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcTime ? c.lcTime : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // The last row left every variable unset, which gives English, so the Russian month can only
  // come from the override.
  win32_testing::OverrideLocale("ru_RU");
  EXPECT_EQ(Utf8(Format(kFriday, L"MMMM yyyy")), "Декабрь 2026");
}

// The fallback depends on the language, not the country: xx_YY and the bare qq turn English, while
// de_XX stays German.
TEST_F(LocaleTest, ALanguageIcuDoesNotKnowGetsUsEnglishNames) {
  const struct {
    const char* lang;
    const wchar_t* picture;
    const char* expected;
  } cases[] = {
      {"xx_YY.UTF-8", L"dddd, MMMM d, yyyy", "Friday, December 18, 2026"},
      {"xx_YY.UTF-8", L"ddd, MMM d", "Fri, Dec 18"},
      {"qq", L"MMMM yyyy", "December 2026"},
      // A known language in a country ICU has no data for keeps its names.
      {"de_XX.UTF-8", L"MMMM yyyy", "Dezember 2026"},
      {"ru_RU.UTF-8", L"MMMM yyyy", "Декабрь 2026"},
  };
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Utf8(Format(kFriday, c.picture)), c.expected) << c.lang;
  }
}

TEST_F(LocaleTest, PictureLettersQuotesAndLiterals) {
  setenv("LANG", "en_US.UTF-8", 1);
  // A single y is the year within its century without a leading zero, 2005 giving 5, and five
  // letters still give 2005. Letters such as h and m are no date fields and are copied. A doubled
  // quote stands for one quote inside or outside quoted text: in d'''s' the first quote opens, the
  // next two write one, s is copied and the last closes, giving 18's. An unclosed quote runs to
  // the end.
  const struct {
    SYSTEMTIME date;
    const wchar_t* picture;
    const char* expected;
  } cases[] = {
      {Date(2005, 3, 8), L"d/M/y", "8/3/5"},
      {Date(2005, 3, 8), L"dd/MM/yy", "08/03/05"},
      {Date(2005, 3, 8), L"yyyyy-MM-dd", "2005-03-08"},
      {Date(1601, 1, 1), L"dddd yyyy", "Monday 1601"},
      {Date(2026, 12, 28), L"yyyy-MM-dd", "2026-12-28"},  // the ISO week year is already 2027
      {Date(2026, 12, 18), L"'Day' d 'of' MMMM", "Day 18 of December"},
      {Date(2026, 12, 18), L"h:mm 'o''clock' d", "h:mm o'clock 18"},
      {Date(2026, 12, 18), L"d''M", "18'12"},
      {Date(2026, 12, 18), L"''d", "'18"},
      {Date(2026, 12, 18), L"d'''s' 'x'''", "18's x'"},
      {Date(2026, 12, 18), L"MMMM'/'y", "December/26"},
      {Date(2026, 12, 18), L"'unterminated d", "unterminated d"},
      {Date(2026, 12, 18), L"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(Format(c.date, c.picture)), c.expected) << Utf8(c.picture);
  }
}

// The form of the month depends on the whole picture, so MMMM cannot be translated without knowing
// whether a day stands beside it. March shows this in the ending as well as in the capital letter.
TEST_F(LocaleTest, RussianMonthIsGenitiveWithADayAndNominativeAlone) {
  win32_testing::OverrideLocale("ru_RU");
  EXPECT_EQ(Utf8(Format(Date(2026, 3, 8), L"d MMMM")), "8 марта");
  EXPECT_EQ(Utf8(Format(Date(2026, 3, 8), L"MMMM")), "Март");
}

TEST_F(LocaleTest, BufferAndDateContract) {
  setenv("LANG", "en_US.UTF-8", 1);
  const wchar_t* picture = L"MMMM yyyy";  // "December 2026": 13 characters and the zero
  // A null buffer with length 0 asks for the size needed, the zero included.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, picture, nullptr, 0), 14);

  wchar_t buffer[32];
  // The text fits whole or the call fails; 13 places for 14 characters give 0, not a shortened
  // date.
  const struct {
    const char* name;
    int length;
    int result;
  } sizes[] = {{"exact", 14, 14}, {"one short", 13, 0}, {"one", 1, 0}, {"negative", -1, 0}};
  for (const auto& c : sizes) {
    // The filler shows any write: a failed call must leave all 32 places as they were, and a good
    // one only touches the first 14.
    std::wmemset(buffer, L'#', 32);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, picture, buffer, c.length), c.result)
        << c.name;
    const std::wstring expected =
        c.result == 0 ? std::wstring(32, L'#')
                      : L"December 2026" + std::wstring(1, L'\0') + std::wstring(18, L'#');
    // The explicit length compares past the zero, so 13 letters, the zero and 18 fillers are all
    // checked.
    EXPECT_EQ(std::wstring(buffer, 32), expected) << c.name;
  }

  // Each row breaks one thing. The picture shows only month and year, yet a bad day still fails,
  // so the whole date is validated first. February 30 is tried in a leap year and February 29 in a
  // common one; 1600 is one year below the earliest accepted.
  const struct {
    const char* name;
    SYSTEMTIME date;
    const wchar_t* picture;
    bool nullBuffer;
  } invalid[] = {
      {"month 13", Date(2026, 13, 1), picture, false},
      {"month 0", Date(2026, 0, 1), picture, false},
      {"day 32", Date(2026, 1, 32), picture, false},
      {"February 30", Date(2024, 2, 30), picture, false},
      {"February 29 of 2026", Date(2026, 2, 29), picture, false},
      {"day 0", Date(2026, 4, 0), picture, false},
      {"year 1600", Date(1600, 4, 1), picture, false},
      {"null picture", kFriday, nullptr, false},
      {"null buffer with a length", kFriday, picture, true},
  };
  for (const auto& c : invalid) {
    std::wmemset(buffer, L'#', 32);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &c.date, c.picture,
                             c.nullBuffer ? nullptr : buffer, 32),
              0)
        << c.name;
    EXPECT_EQ(std::wstring(buffer, 32), std::wstring(32, L'#')) << c.name;
  }
  // A picture and a format flag exclude each other; 1 is DATE_SHORTDATE.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 1, &kFriday, picture, buffer, 32), 0) << "flags";
}

// Dates already written are kept: every answer, kept or evicted and written
// again, is the one a layer that never wrote a date gives, and a change of
// locale is seen at once, also for a date kept in another one.
TEST_F(LocaleTest, KeptDatesAreTheDatesWrittenAfresh) {
  struct Query {
    const char* locale;
    const wchar_t* picture;
    SYSTEMTIME date;
  };
  // Three locales, twelve days and three pictures make 108 queries. "MMMM yyyy" gives the same
  // text for all twelve days of a locale, the other two pictures a different one for each day.
  std::vector<Query> queries;
  const wchar_t* const pictures[] = {L"dddd, MMMM d, yyyy", L"ddd, MMM d", L"MMMM yyyy"};
  for (const char* locale : {"en_US", "de_DE", "ru_RU"}) {
    for (int day = 1; day <= 12; ++day) {
      for (const wchar_t* picture : pictures)
        queries.push_back({locale, picture, Date(2026, 2, day)});
    }
  }
  // The locale is set before every question, so neighbouring queries can switch it and an answer
  // kept under another locale would show up as a mismatch.
  const auto ask = [](const Query& q) {
    win32_testing::OverrideLocale(q.locale);
    return Format(q.date, q.picture);
  };
  std::vector<std::wstring> fresh;
  for (const Query& q : queries) {
    // Resetting before each query makes these the reference answers, written with nothing kept.
    win32_testing::ResetLayer();
    fresh.push_back(ask(q));
  }
  // From here on there is no reset, so kept dates carry over from query to query and from pass to
  // pass.
  win32_testing::ResetLayer();
  for (int pass = 0; pass < 3; ++pass) {  // in order, then interleaved with repeats
    for (size_t i = 0; i < queries.size(); ++i) {
      // 7 and 108 share no factor, so the later passes still visit each query once, in strides:
      // pass 1 asks 1, 8, 15 and so on, and wraps from 106 to 5.
      const size_t k = pass == 0 ? i : (i * 7 + static_cast<size_t>(pass)) % queries.size();
      EXPECT_EQ(ask(queries[k]), fresh[k]) << "pass " << pass << ", query " << k;
      // The immediate repeat asks for a date just written, while the passes return to one after
      // many others have been asked.
      EXPECT_EQ(ask(queries[k]), fresh[k]) << "again: pass " << pass << ", query " << k;
    }
  }

  // With an override in place the changes to the environment below would have no effect.
  win32_testing::ClearLocaleOverride();
  const wchar_t* picture = L"dddd, MMMM d, yyyy";
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(Utf8(Format(kFriday, picture)), "Friday, December 18, 2026");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(Utf8(Format(kFriday, picture)), "Freitag, Dezember 18, 2026");
  setenv("LC_TIME", "ru_RU.UTF-8", 1);
  EXPECT_EQ(Utf8(Format(kFriday, picture)), "пятница, декабря 18, 2026");
  // Going back to German asks again for a date already written before the Russian one, so the
  // answer must follow the locale in force now, not the latest text.
  unsetenv("LC_TIME");
  EXPECT_EQ(Utf8(Format(kFriday, picture)), "Freitag, Dezember 18, 2026");
}

// 23:30 UTC on December 31 is 08:30 on January 1 in Tokyo, so a date taken from UTC would give
// 2026-12-31 and fail.
TEST_F(LocaleTest, NoDateMeansTodayInLocalTime) {
  setenv("LANG", "en_US.UTF-8", 1);
  win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 12, 31, 23, 30), "Asia/Tokyo", 0);
  wchar_t buffer[32] = {};
  EXPECT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, L"yyyy-MM-dd", buffer, 32), 0);
  EXPECT_EQ(std::wstring(buffer), L"2027-01-01");
  // TearDown restores only the locale, so the clock is put back here.
  win32_testing::UseRealClock();
}

}  // namespace
