// Locale: dates written with the user's day and month names.
//
// Implements: GetDateFormatW (in the test hook's locale when one is set) and
// w32::ResetZonesAndLocale.
// Limits: every LCID is taken as the user's locale, which is picked here from
// LC_ALL, else LC_TIME, else LANG (codeset and "@modifier" dropped; "C",
// "POSIX" or nothing mean en_US, and so does a language ICU has no data
// for); ICU supplies the names from its own data, so the glibc locales
// installed do not matter. Only flags 0 with a picture
// is supported (d dd ddd dddd, M MM MMM MMMM, y yy yyyy, '...' literals with
// '' for a quote; anything else is copied). The calendar is always the
// Gregorian one; digits are the locale's. The last error is not set.
// A few dates already written are kept by locale, picture and day, so a
// page that shows the same date on every paint asks ICU once a day.
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>
#include <unicode/ures.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/kernel32/icu_text.h"
#include "platform/linux/kernel32/time_convert.h"
#include "platform/linux/kernel32/zones_locale.h"

namespace {

struct LocaleState {
  std::map<std::string, std::unique_ptr<icu::DateFormat>> formats;  // by locale + pattern
  std::string checkedName;                                          // last name looked up in ICU
  bool known = false;                                               // ICU has data for it
};

LocaleState gLocale;
constexpr size_t MaxCachedFormats = 64;

// One date already written. Strings are assigned only on a miss, so a hit
// compares and copies without allocating.
struct WrittenDate {
  std::string locale;
  std::wstring picture;
  WORD year = 0, month = 0, day = 0;
  std::wstring text;
};

// Enough for every picture and date on screen at once (the world clocks show
// eight cities on up to three dates, besides the dashboard's and the
// calendar's); replaced in turn.
struct WrittenDates {
  std::array<WrittenDate, 16> entries;
  size_t used = 0;
  size_t next = 0;  // the entry replaced next once all are used
};

WrittenDates gWritten;

// ---- The user's locale -------------------------------------------------------------
const char* FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

// ICU answers a language it has no data for with its root names ("M12"
// for December); Windows falls back to its default locale instead.
bool IcuKnows(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, name.c_str(), &status);
  ures_close(bundle);
  return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
}

// Asked on every date written: the codeset and modifier are cut from a view,
// so a usual name ("de_DE.UTF-8") is built without allocating.
std::string UserLocaleName() {
  const std::string& forced = w32::TestHooks().locale;
  const std::string_view full = forced.empty()
                                    ? std::string_view(FirstSet({"LC_ALL", "LC_TIME", "LANG"}))
                                    : std::string_view(forced);
  const std::string name(full.substr(0, full.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return "en_US";
  if (name != gLocale.checkedName) {
    gLocale.checkedName = name;
    gLocale.known = IcuKnows(name);
  }
  return gLocale.known ? name : "en_US";
}

const WrittenDate* FindWritten(const std::string& locale, const wchar_t* picture,
                               const SYSTEMTIME& date) {
  for (size_t i = 0; i < gWritten.used; ++i) {
    const WrittenDate& e = gWritten.entries[i];
    if (e.day == date.wDay && e.month == date.wMonth && e.year == date.wYear &&
        e.locale == locale && e.picture == picture) {
      return &e;
    }
  }
  return nullptr;
}

void KeepWritten(const std::string& locale, const wchar_t* picture, const SYSTEMTIME& date,
                 const std::wstring& text) {
  size_t slot = gWritten.used;
  if (slot < gWritten.entries.size()) {
    ++gWritten.used;
  } else {
    slot = gWritten.next;
    gWritten.next = (gWritten.next + 1) % gWritten.entries.size();
  }
  gWritten.entries[slot] = {locale, picture, date.wYear, date.wMonth, date.wDay, text};
}

// ---- Picture to ICU pattern ----------------------------------------------------------
struct PictureToken {
  wchar_t field = 0;     // 'd', 'M' or 'y'; 0 for literal text
  int count = 0;         // letters in the run
  std::wstring literal;  // the text of a literal token
};

size_t RunLength(std::wstring_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && text[end] == text[at]) ++end;
  return end - at;
}

// A quoted literal starting after its opening quote; '' inside is one quote.
size_t ReadQuoted(std::wstring_view text, size_t at, std::wstring& out) {
  while (at < text.size()) {
    if (text[at] != L'\'') {
      out.push_back(text[at++]);
    } else if (at + 1 < text.size() && text[at + 1] == L'\'') {
      out.push_back(L'\'');
      at += 2;
    } else {
      return at + 1;
    }
  }
  return at;
}

std::vector<PictureToken> Tokenize(std::wstring_view picture) {
  std::vector<PictureToken> tokens;
  auto literal = [&tokens]() -> std::wstring& {
    if (tokens.empty() || tokens.back().field != 0) tokens.push_back({});
    return tokens.back().literal;
  };
  for (size_t at = 0; at < picture.size();) {
    const wchar_t c = picture[at];
    if (c == L'd' || c == L'M' || c == L'y') {
      const size_t count = RunLength(picture, at);
      tokens.push_back({c, static_cast<int>(count), {}});
      at += count;
    } else if (c == L'\'' && at + 1 < picture.size() && picture[at + 1] == L'\'') {
      literal().push_back(L'\'');  // '' outside a literal is one quote
      at += 2;
    } else if (c == L'\'') {
      at = ReadQuoted(picture, at + 1, literal());
    } else {
      literal().push_back(c);
      ++at;
    }
  }
  return tokens;
}

// Literal text in ICU's syntax. A quote is written as two; a quoted run
// never starts with one, since ICU would read "''" there as a quote outside.
std::wstring QuoteForIcu(const std::wstring& text) {
  std::wstring quoted;
  size_t at = 0;
  for (; at < text.size() && text[at] == L'\''; ++at) quoted += L"''";
  if (at == text.size()) return quoted;
  quoted += L'\'';
  for (; at < text.size(); ++at)
    quoted += text[at] == L'\'' ? std::wstring(L"''") : std::wstring(1, text[at]);
  return quoted + L'\'';
}

std::wstring IcuField(const PictureToken& token, bool standaloneMonth, int year) {
  static const wchar_t* const kDay[] = {L"d", L"dd", L"EEE", L"EEEE"};
  static const wchar_t* const kMonth[] = {L"M", L"MM", L"MMM", L"MMMM"};
  static const wchar_t* const kStandaloneMonth[] = {L"M", L"MM", L"LLL", L"LLLL"};
  const int index = (token.count > 4 ? 4 : token.count) - 1;
  if (token.field == L'd') return kDay[index];
  if (token.field == L'M') return (standaloneMonth ? kStandaloneMonth : kMonth)[index];
  if (token.count == 1)
    return std::to_wstring(year % 100);  // ICU has no such field; digits are literal
  return token.count == 2 ? L"yy" : L"yyyy";
}

struct IcuPattern {
  std::wstring text;
  bool standalone = false;  // no day in the picture: the month names stand alone
};

IcuPattern TranslatePicture(std::wstring_view picture, int year) {
  const std::vector<PictureToken> tokens = Tokenize(picture);
  IcuPattern pattern;
  pattern.standalone = true;
  for (const auto& token : tokens) {
    if (token.field == L'd') pattern.standalone = false;
  }
  for (const auto& token : tokens) {
    pattern.text +=
        token.field == 0 ? QuoteForIcu(token.literal) : IcuField(token, pattern.standalone, year);
  }
  return pattern;
}

// ---- Formatting ---------------------------------------------------------------------------
std::unique_ptr<icu::DateFormat> MakeFormat(const std::string& localeName,
                                            const IcuPattern& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale((localeName + "@calendar=gregorian").c_str());
  auto format =
      std::make_unique<icu::SimpleDateFormat>(w32::Utf16FromWide(pattern.text), locale, status);
  if (U_FAILURE(status)) return nullptr;
  format->setTimeZone(*icu::TimeZone::getGMT());  // the date is already local: no shift
  if (pattern.standalone) format->setContext(UDISPCTX_CAPITALIZATION_FOR_STANDALONE, status);
  if (U_FAILURE(status)) return nullptr;
  return format;
}

const icu::DateFormat* CachedFormat(const std::string& localeName, const IcuPattern& pattern) {
  std::string key;
  w32::Utf16FromWide(pattern.text).toUTF8String(key);
  key = localeName + '\n' + key;
  auto found = gLocale.formats.find(key);
  if (found != gLocale.formats.end()) return found->second.get();
  if (gLocale.formats.size() >= MaxCachedFormats) gLocale.formats.clear();
  auto format = MakeFormat(localeName, pattern);
  if (!format) return nullptr;
  return gLocale.formats.emplace(key, std::move(format)).first->second.get();
}

bool FormatDate(const std::string& localeName, const SYSTEMTIME& date, std::wstring_view picture,
                std::wstring& out) {
  const icu::DateFormat* format = CachedFormat(localeName, TranslatePicture(picture, date.wYear));
  if (format == nullptr) return false;
  SYSTEMTIME midnight{};
  midnight.wYear = date.wYear;
  midnight.wMonth = date.wMonth;
  midnight.wDay = date.wDay;
  icu::UnicodeString text;
  format->format(static_cast<UDate>(w32::MsFromSystemTime(midnight)), text);
  out = w32::WideFromUtf16(text);
  return true;
}

}  // namespace

// ---- Win32 -----------------------------------------------------------------------------------
int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int bufferLength) {
  if (flags != 0 || picture == nullptr || bufferLength < 0) return 0;
  if (buffer == nullptr && bufferLength != 0) return 0;
  SYSTEMTIME today{};
  if (date == nullptr) GetLocalTime(&today);  // no date means today, as on Windows
  const SYSTEMTIME& shown = date != nullptr ? *date : today;
  if (!w32::IsValidDate(shown)) return 0;
  const std::string localeName = UserLocaleName();
  const WrittenDate* written = FindWritten(localeName, picture, shown);
  if (written == nullptr) {
    std::wstring text;
    if (!FormatDate(localeName, shown, picture, text)) return 0;
    KeepWritten(localeName, picture, shown, text);
    written = FindWritten(localeName, picture, shown);
  }
  const std::wstring& text = written->text;
  const int needed = static_cast<int>(text.size()) + 1;
  if (bufferLength == 0) return needed;
  if (bufferLength < needed) return 0;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  return needed;
}

// ---- Reset ----------------------------------------------------------------------------------
namespace w32 {

void ResetZonesAndLocale() {
  ResetZoneList();
  gLocale = LocaleState{};
  gWritten = WrittenDates{};
}

}  // namespace w32
