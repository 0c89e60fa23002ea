// The world clocks' zone table resolved against the system's zone list and
// against replacement lists.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/app_state.h"
#ifndef _WIN32
#include "platform/linux/testing/testing.h"  // replacement zone lists: our Linux layer's seam
#endif
#include "time/zone_table.h"

namespace {

// In the order of table rows 0 to 7, without UTC. The tests below change entries by position, so
// the order must follow ZoneTable.
const std::vector<std::wstring> kEightKeys = {
    L"Eastern Standard Time",   L"Pacific Standard Time",    L"GMT Standard Time",
    L"Romance Standard Time",   L"W. Europe Standard Time",  L"Tokyo Standard Time",
    L"Singapore Standard Time", L"AUS Eastern Standard Time"};

// Each test begins with a fresh table in which only the UTC row is available. The replacement list
// is held outside the table and has to be cleared separately, or it would still apply to later
// tests.
class ZoneTableTest : public ::testing::Test {
 protected:
  void SetUp() override { gApp.zones = ZoneTable{}; }
  void TearDown() override {
#ifndef _WIN32
    win32_testing::ClearZoneListOverride();
#endif
    gApp.zones = ZoneTable{};
  }
};

std::vector<bool> Availability() {
  std::vector<bool> available;
  for (const auto& row : gApp.zones.rows) available.push_back(row.available);
  return available;
}

// Compares the raw bytes of the whole record, so a partly filled one does not count as zero.
bool IsZero(const DYNAMIC_TIME_ZONE_INFORMATION& info) {
  static const DYNAMIC_TIME_ZONE_INFORMATION zero{};
  return std::memcmp(&info, &zero, sizeof info) == 0;
}

// Enumerates the system's zones independently of ResolveZones, then requires each city's record to
// match a listed one byte for byte, which a copy of selected fields would not.
TEST_F(ZoneTableTest, SystemListResolvesAllNineRowsWithWholeRecords) {
  std::vector<DYNAMIC_TIME_ZONE_INFORMATION> listed;
  // Zero-filled before every call, as the app does: a system need not write
  // the unused tail of the name buffers (Wine does not).
  for (DYNAMIC_TIME_ZONE_INFORMATION zone{};
       EnumDynamicTimeZoneInformation(static_cast<DWORD>(listed.size()), &zone) == ERROR_SUCCESS;
       zone = {}) {
    // The list's size is the next index to ask for, so this push also moves the enumeration
    // forward.
    listed.push_back(zone);
  }
  RecordProperty("zones_listed", static_cast<int>(listed.size()));
  ResolveZones(gApp.zones);
  EXPECT_EQ(Availability(), std::vector<bool>(ZoneCount, true));
  for (int row = 0; row < UtcZoneRow; ++row) {
    const auto& entry = gApp.zones.rows[row];
    bool copied = false;
    for (const auto& z : listed) {
      copied = copied || std::memcmp(&z, &entry.zoneInfo, sizeof z) == 0;
    }
    EXPECT_TRUE(copied) << row;
    EXPECT_STREQ(entry.zoneInfo.TimeZoneKeyName, entry.zoneKey);
  }
  // Known offsets at both ends of the city rows: New York is 300 minutes behind UTC and Sydney 600
  // ahead, hence the negative bias.
  EXPECT_EQ(gApp.zones.rows[0].zoneInfo.Bias, 300);
  EXPECT_EQ(gApp.zones.rows[7].zoneInfo.Bias, -600);
  EXPECT_TRUE(IsZero(gApp.zones.rows[UtcZoneRow].zoneInfo));
}

#ifndef _WIN32
// Keys match only when identical, since the lookup uses wcscmp: a different case or a trailing
// space leaves that row unavailable and the others untouched. UTC stays available even with an
// empty list.
TEST_F(ZoneTableTest, ReplacementListsMakeOnlyTheirKeysAvailable) {
  // The last key belongs to row 7, Sydney.
  std::vector<std::wstring> withoutSydney(kEightKeys.begin(), kEightKeys.end() - 1);
  std::vector<std::wstring> lowerNewYork = kEightKeys;
  lowerNewYork[0] = L"eastern standard time";
  std::vector<std::wstring> longerTokyo = kEightKeys;
  longerTokyo[5] = L"Tokyo Standard Time ";
  std::vector<std::wstring> others = {L"UTC", L"Nepal Standard Time", L"Bogus Standard Time"};
  const struct {
    const char* name;
    std::vector<std::wstring> keys;
    std::vector<bool> available;
  } cases[] = {
      {"all eight", kEightKeys, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"no AUS Eastern", withoutSydney, {1, 1, 1, 1, 1, 1, 1, 0, 1}},
      {"lower-case Eastern", lowerNewYork, {0, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"Tokyo with a trailing space", longerTokyo, {1, 1, 1, 1, 1, 0, 1, 1, 1}},
      {"none of the eight", others, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"empty list", {}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    // ResolveZones sets flags and records but never clears them, so without a new table the rows
    // found in one case would still look available in the next.
    gApp.zones = ZoneTable{};
    win32_testing::OverrideZoneList(c.keys);
    ResolveZones(gApp.zones);
    EXPECT_EQ(Availability(), c.available) << c.name;
    for (int row = 0; row < UtcZoneRow; ++row) {
      // A row that finds no match must keep its zero record as well as its false flag.
      EXPECT_EQ(IsZero(gApp.zones.rows[row].zoneInfo), !c.available[row]) << c.name << " " << row;
    }
  }
}

// ResolveZones ends its row loop before UtcZoneRow, so row 8 keeps whatever record it holds and
// the available flag from its initialiser.
TEST_F(ZoneTableTest, UtcRowIsNeverCompared) {
  // A listed zone whose key is empty, like the UTC row's, must not be copied
  // there. The listed record is all zeros, so the row starts as something else.
  DYNAMIC_TIME_ZONE_INFORMATION sentinel{};
  sentinel.Bias = 12345;
  std::wcscpy(sentinel.StandardName, L"sentinel");
  gApp.zones.rows[UtcZoneRow].zoneInfo = sentinel;
  win32_testing::OverrideZoneList({L"", L"UTC"});
  ResolveZones(gApp.zones);
  EXPECT_TRUE(gApp.zones.rows[UtcZoneRow].available);
  // Checks every byte, so even a partial write to the row would show.
  EXPECT_EQ(std::memcmp(&gApp.zones.rows[UtcZoneRow].zoneInfo, &sentinel, sizeof sentinel), 0);
}
#endif

}  // namespace
