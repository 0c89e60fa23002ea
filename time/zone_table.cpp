// Resolves the world clocks' zone keys against the system's dynamic zone list.
#include "time/zone_table.h"

#include <cwchar>

void ResolveZones(ZoneTable& table) {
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
