// Resolves the world clocks' zone keys against the system's dynamic zone list.
#include "time/zone_table.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

void ResolveZones(ZoneTable& table) {
  table.convertEx = FindZoneConvertEx();
  for (DWORD index = 0;; ++index) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};  // zero-filled before every call
    if (EnumDynamicTimeZoneInformation(index, &zone) != ERROR_SUCCESS) return;
    for (int row = 0; row < UtcZoneRow; ++row) {
      if (std::wcscmp(zone.TimeZoneKeyName, table.rows[row].zoneKey) != 0) continue;
      table.rows[row].zoneInfo = zone;  // a later zone with the same key wins
      table.rows[row].available = true;
    }
  }
}

ZoneConvertEx FindZoneConvertEx() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  FARPROC found = GetProcAddress(kernel, "SystemTimeToTzSpecificLocalTimeEx");
  // Through void (*)(): the one function-pointer type that converts silently.
  return reinterpret_cast<ZoneConvertEx>(reinterpret_cast<void (*)()>(found));
}

BOOL ConvertToZoneTime(ZoneConvertEx convertEx, const DYNAMIC_TIME_ZONE_INFORMATION& zone,
                       const SYSTEMTIME& utc, SYSTEMTIME* local) {
  if (convertEx != nullptr) return convertEx(&zone, &utc, local);
  TIME_ZONE_INFORMATION rules{};
  rules.Bias = zone.Bias;
  std::copy(std::begin(zone.StandardName), std::end(zone.StandardName), rules.StandardName);
  rules.StandardDate = zone.StandardDate;
  rules.StandardBias = zone.StandardBias;
  std::copy(std::begin(zone.DaylightName), std::end(zone.DaylightName), rules.DaylightName);
  rules.DaylightDate = zone.DaylightDate;
  rules.DaylightBias = zone.DaylightBias;
  return SystemTimeToTzSpecificLocalTime(&rules, &utc, local);
}
