// The zone-list and locale seams.
//
// Implements: OverrideZoneList, ClearZoneListOverride, OverrideLocale,
// ClearLocaleOverride, installed as the layer's zone and locale hooks.
// Limits: each key of an overriding list is still mapped to its IANA zone;
// an unknown key is listed with the bias and names left zero.
#include <string>
#include <vector>

#include "platform/linux/hooks.h"
#include "platform/linux/kernel32/zones_locale.h"
#include "platform/linux/testing/seams_internal.h"
#include "platform/linux/testing/testing.h"

namespace {

std::vector<std::wstring>& Keys() {
  static std::vector<std::wstring> keys;
  return keys;
}

}  // namespace

namespace win32_testing {

void OverrideZoneList(const std::vector<std::wstring>& keyNames) {
  Keys() = keyNames;
  w32::TestHooks().zoneKeys = &Keys();
  w32::ResetZoneList();
}

void ClearZoneListOverride() {
  Keys().clear();
  w32::TestHooks().zoneKeys = nullptr;
  w32::ResetZoneList();
}

void OverrideLocale(const char* locale) {
  w32::TestHooks().locale = locale != nullptr ? locale : "";
}
void ClearLocaleOverride() { w32::TestHooks().locale.clear(); }

void ResetZoneAndLocaleSeams() {
  Keys().clear();
  w32::TestHooks().zoneKeys = nullptr;
  w32::TestHooks().locale.clear();
}

}  // namespace win32_testing
