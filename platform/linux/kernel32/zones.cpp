// Time zones: the Windows zone list and conversion from UTC to a zone.
//
// Implements: EnumDynamicTimeZoneInformation, SystemTimeToTzSpecificLocalTimeEx,
// the zone list the test hook gives in place of the system's, and, with
// locale.cpp, w32::ResetZonesAndLocale.
// Limits: the list holds the Windows keys of CLDR's mapping (from ICU) whose
// "001" IANA zone exists in the system's tz database, sorted by key; it is
// built once, on first use. Bias, the names and the standard/daylight dates
// describe the rules of the year the list was built in; the names are the key
// and its "Daylight" twin, never localised. Conversion ignores the record's
// bias and dates: it maps the key to its IANA zone and applies the system's tz
// rules in force at the instant (ICU's own zone data is older than the
// system's, so ICU only supplies the mapping). DynamicDaylightTimeDisabled is
// ignored. The last error is not set.
#include <date/tz.h>
#include <unicode/timezone.h>
#include <unicode/ures.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/kernel32/icu_text.h"
#include "platform/linux/kernel32/time_convert.h"
#include "platform/linux/kernel32/zones_locale.h"

namespace {

using ZoneRecord = DYNAMIC_TIME_ZONE_INFORMATION;

struct ZoneState {
  bool built = false;                                    // list below is current
  std::vector<ZoneRecord> list;                          // what the enumeration returns
  std::map<std::wstring, const date::time_zone*> byKey;  // key -> IANA zone; nullptr = none
};

ZoneState gZones;
constexpr size_t MaxCachedKeys = 1024;

// ---- Key to IANA zone -------------------------------------------------------------
const date::time_zone* LocateIana(const icu::UnicodeString& windowsKey) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString iana;
  icu::TimeZone::getIDForWindowsID(windowsKey, "001", iana, status);
  if (U_FAILURE(status) || iana.isEmpty()) return nullptr;
  std::string name;
  iana.toUTF8String(name);
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;  // not in the system's tz database
  }
}

const date::time_zone* ZoneForKey(const std::wstring& key) {
  auto found = gZones.byKey.find(key);
  if (found != gZones.byKey.end()) return found->second;
  const date::time_zone* zone = LocateIana(w32::Utf16FromWide(key));
  if (gZones.byKey.size() >= MaxCachedKeys) gZones.byKey.clear();  // callers' odd keys
  gZones.byKey.emplace(key, zone);
  return zone;
}

// ---- Filling a record -------------------------------------------------------------------
template <size_t N>
void CopyName(WCHAR (&dest)[N], const std::wstring& text) {
  const size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), count, dest);
  dest[count] = L'\0';
}

std::wstring DaylightNameOf(std::wstring key) {
  const size_t at = key.find(L"Standard");
  if (at != std::wstring::npos) key.replace(at, 8, L"Daylight");
  return key;
}

// A transition as Windows writes it: month, weekday, week of the month
// (5 = the last), local time of day; wYear 0 means "every year".
SYSTEMTIME TransitionRule(int64_t localMs) {
  SYSTEMTIME st = w32::SystemTimeFromMs(localMs);
  const date::year_month ym{date::year{st.wYear}, date::month{st.wMonth}};
  const unsigned lastDay = static_cast<unsigned>(date::year_month_day_last{ym / date::last}.day());
  const WORD week = static_cast<WORD>(st.wDay + 7u > lastDay ? 5 : (st.wDay - 1) / 7 + 1);
  st.wYear = 0;
  st.wDay = week;
  st.wMilliseconds = 0;
  return st;
}

int64_t ToMs(date::sys_seconds t) { return t.time_since_epoch().count() * 1000; }

LONG MinutesWest(std::chrono::seconds offset) {
  return static_cast<LONG>(-date::floor<std::chrono::minutes>(offset).count());
}

// Bias, daylight bias and transition rules from the periods of one year.
void FillRules(ZoneRecord& record, const date::time_zone& zone, int year) {
  const date::sys_seconds start{date::sys_days{date::year{year} / 1 / 1}};
  const date::sys_seconds end{date::sys_days{date::year{year + 1} / 1 / 1}};
  std::vector<date::sys_info> periods;
  for (auto t = start; t < end && periods.size() < 16;) {
    periods.push_back(zone.get_info(t));
    if (periods.back().end <= t) break;
    t = periods.back().end;
  }
  auto standard = std::find_if(periods.begin(), periods.end(),
                               [](const date::sys_info& p) { return p.save.count() == 0; });
  auto daylight = std::find_if(periods.begin(), periods.end(),
                               [](const date::sys_info& p) { return p.save.count() != 0; });
  if (standard == periods.end()) standard = periods.begin();
  record.Bias = MinutesWest(standard->offset);
  if (daylight == periods.end()) return;
  record.DaylightBias = MinutesWest(daylight->offset) - record.Bias;
  for (size_t i = 1; i < periods.size(); ++i) {
    const int64_t localBefore = ToMs(periods[i].begin + periods[i - 1].offset);
    const bool intoDaylight = periods[i].save.count() != 0;
    if (intoDaylight == (periods[i - 1].save.count() != 0)) continue;
    (intoDaylight ? record.DaylightDate : record.StandardDate) = TransitionRule(localBefore);
  }
}

ZoneRecord MakeRecord(const std::wstring& key, int year) {
  ZoneRecord record{};
  CopyName(record.TimeZoneKeyName, key);
  const date::time_zone* zone = ZoneForKey(key);
  if (zone == nullptr) return record;  // a hooked list's unknown key: names and bias stay zero
  CopyName(record.StandardName, key);
  CopyName(record.DaylightName, DaylightNameOf(key));
  FillRules(record, *zone, year);
  return record;
}

// ---- The list -------------------------------------------------------------------------------
// The keys of CLDR's Windows mapping, read from ICU's own table: asking ICU
// for the Windows key of each IANA zone scans that table once per zone.
std::set<std::wstring> MappedWindowsKeys() {
  std::set<std::wstring> keys;
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* table = ures_openDirect(nullptr, "windowsZones", &status);
  UResourceBundle* map = ures_getByKey(table, "mapTimezones", nullptr, &status);
  while (U_SUCCESS(status) && ures_hasNext(map)) {
    UResourceBundle* entry = ures_getNextResource(map, nullptr, &status);
    const char* key = U_SUCCESS(status) ? ures_getKey(entry) : nullptr;
    if (key != nullptr) keys.insert(std::wstring(key, key + std::char_traits<char>::length(key)));
    ures_close(entry);
  }
  ures_close(map);
  ures_close(table);
  return keys;
}

int CurrentYear() { return w32::SystemTimeFromMs(w32::NowUtcMs()).wYear; }

void BuildList() {
  const int year = CurrentYear();
  gZones.list.clear();
  if (const auto* keys = w32::TestHooks().zoneKeys) {
    for (const auto& key : *keys) gZones.list.push_back(MakeRecord(key, year));
  } else {
    for (const auto& key : MappedWindowsKeys()) {
      if (ZoneForKey(key) != nullptr) gZones.list.push_back(MakeRecord(key, year));
    }
  }
  gZones.built = true;
}

std::wstring KeyOf(const ZoneRecord& record) {
  const auto& name = record.TimeZoneKeyName;
  return std::wstring(name, std::find(std::begin(name), std::end(name), L'\0'));
}

}  // namespace

// ---- Win32 ------------------------------------------------------------------------------
DWORD EnumDynamicTimeZoneInformation(DWORD index, PDYNAMIC_TIME_ZONE_INFORMATION zone) {
  if (zone == nullptr) return ERROR_INVALID_PARAMETER;
  if (!gZones.built) BuildList();
  if (index >= gZones.list.size()) return ERROR_NO_MORE_ITEMS;
  *zone = gZones.list[index];
  return ERROR_SUCCESS;
}

BOOL SystemTimeToTzSpecificLocalTimeEx(const DYNAMIC_TIME_ZONE_INFORMATION* zone,
                                       const SYSTEMTIME* universal, LPSYSTEMTIME local) {
  if (zone == nullptr || universal == nullptr || local == nullptr) return FALSE;
  if (!w32::IsValidSystemTime(*universal)) return FALSE;
  const date::time_zone* tz = ZoneForKey(KeyOf(*zone));
  if (tz == nullptr) return FALSE;
  const date::sys_time<w32::Milliseconds> utc{w32::Milliseconds{w32::MsFromSystemTime(*universal)}};
  *local = w32::SystemTimeFromMs(tz->to_local(utc).time_since_epoch().count());
  return TRUE;
}

namespace w32 {

void ResetZoneList() { gZones = ZoneState{}; }

// Reading the tz database and the files of the mapped zones costs the window
// a few milliseconds before it can be shown. A thread does it while the
// display connects; it touches only the date library and ICU, which guard
// their own lazy loading, so the list the window builds is the same, only
// sooner.
namespace {
std::thread& ZoneWarmUpThread() {
  static std::thread* thread = new std::thread;
  return *thread;
}
}  // namespace

void StartZoneWarmUp() {
  std::thread& thread = ZoneWarmUpThread();
  if (thread.joinable()) return;
  thread = std::thread([] {
    try {
      const auto now = date::floor<std::chrono::seconds>(std::chrono::system_clock::now());
      for (const auto& key : MappedWindowsKeys()) {
        if (const date::time_zone* zone = LocateIana(Utf16FromWide(key))) zone->get_info(now);
      }
    } catch (const std::exception&) {
      // No tz database: the window's own look finds the same and says so.
    }
  });
}

void EndZoneWarmUp() {
  std::thread& thread = ZoneWarmUpThread();
  if (thread.joinable()) thread.join();
}

}  // namespace w32
