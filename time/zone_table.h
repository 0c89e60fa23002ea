// The nine places of the world clocks and their zones, resolved once.
#pragma once

#include "platform/win32.h"

struct ZoneEntry {
  const WCHAR* city;                       // upper-case heading
  const WCHAR* country;                    // shown under the heading
  const WCHAR* zoneKey;                    // Windows zone key; empty for UTC
  DYNAMIC_TIME_ZONE_INFORMATION zoneInfo;  // copied from the system list; zero until resolved
  bool available;                          // zoneInfo holds a resolved zone
};

// SystemTimeToTzSpecificLocalTimeEx, which kernel32 has from Windows 8 on.
using ZoneConvertEx = BOOL(WINAPI*)(const DYNAMIC_TIME_ZONE_INFORMATION* zone,
                                    const SYSTEMTIME* universal, LPSYSTEMTIME local);

constexpr int ZoneCount = 9;
constexpr int UtcZoneRow = 8;

struct ZoneTable {
  ZoneEntry rows[ZoneCount] = {
      {L"NEW YORK", L"United States", L"Eastern Standard Time", {}, false},
      {L"LOS ANGELES", L"United States", L"Pacific Standard Time", {}, false},
      {L"LONDON", L"United Kingdom", L"GMT Standard Time", {}, false},
      {L"PARIS", L"France", L"Romance Standard Time", {}, false},
      {L"BERLIN", L"Germany", L"W. Europe Standard Time", {}, false},
      {L"TOKYO", L"Japan", L"Tokyo Standard Time", {}, false},
      {L"SINGAPORE", L"Singapore", L"Singapore Standard Time", {}, false},
      {L"SYDNEY", L"Australia", L"AUS Eastern Standard Time", {}, false},
      {L"UTC", L"Coordinated Universal Time", L"", {}, true},
  };
  ZoneConvertEx convertEx = nullptr;  // the system's Ex call; nullptr where it has none
};

// Looks every city's key of `table` up in the system's dynamic zone list and
// finds the system's conversion (at WM_CREATE).
void ResolveZones(ZoneTable& table);

// kernel32's SystemTimeToTzSpecificLocalTimeEx, or nullptr where it is missing.
ZoneConvertEx FindZoneConvertEx();

// UTC to the zone's local time: by convertEx where given, else by the older
// SystemTimeToTzSpecificLocalTime with the record's leading fields.
BOOL ConvertToZoneTime(ZoneConvertEx convertEx, const DYNAMIC_TIME_ZONE_INFORMATION& zone,
                       const SYSTEMTIME& utc, SYSTEMTIME* local);
