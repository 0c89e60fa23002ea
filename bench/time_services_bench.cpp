// Costs of the time services a paint calls: a date in the user's locale, a
// zone conversion, the clocks, and walking the zone list once it is built.
#include <benchmark/benchmark.h>

#include "platform/linux/testing/testing.h"

namespace {

SYSTEMTIME Friday() {
  SYSTEMTIME st{};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 18;
  return st;
}

void BM_DateFormatCached(benchmark::State& state) {
  win32_testing::OverrideLocale(state.range(0) == 0 ? "en_US" : "ru_RU");
  const SYSTEMTIME date = Friday();
  wchar_t buffer[128];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, L"dddd, MMMM d, yyyy", buffer, 128));
  }
  win32_testing::ClearLocaleOverride();
}
BENCHMARK(BM_DateFormatCached)->Arg(0)->Arg(1);

DYNAMIC_TIME_ZONE_INFORMATION Listed(const wchar_t* key) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  for (DWORD i = 0; EnumDynamicTimeZoneInformation(i, &zone) == ERROR_SUCCESS; ++i) {
    if (std::wcscmp(zone.TimeZoneKeyName, key) == 0) return zone;
  }
  return {};
}

void BM_ConvertEightZones(benchmark::State& state) {
  const wchar_t* keys[] = {L"Eastern Standard Time",   L"Pacific Standard Time",
                           L"GMT Standard Time",       L"Romance Standard Time",
                           L"W. Europe Standard Time", L"Tokyo Standard Time",
                           L"Singapore Standard Time", L"AUS Eastern Standard Time"};
  DYNAMIC_TIME_ZONE_INFORMATION zones[8];
  for (int i = 0; i < 8; ++i) zones[i] = Listed(keys[i]);
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  for (auto _ : state) {
    SYSTEMTIME local;
    for (const auto& zone : zones) {
      benchmark::DoNotOptimize(SystemTimeToTzSpecificLocalTimeEx(&zone, &utc, &local));
    }
  }
}
BENCHMARK(BM_ConvertEightZones);

void BM_WalkZoneList(benchmark::State& state) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  EnumDynamicTimeZoneInformation(0, &zone);  // builds the list
  for (auto _ : state) {
    DWORD i = 0;
    while (EnumDynamicTimeZoneInformation(i, &zone) == ERROR_SUCCESS) ++i;
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(BM_WalkZoneList);

void BM_RealLocalTime(benchmark::State& state) {
  SYSTEMTIME st;
  for (auto _ : state) {
    GetLocalTime(&st);
    benchmark::DoNotOptimize(st);
  }
}
BENCHMARK(BM_RealLocalTime);

void BM_FakeLocalTime(benchmark::State& state) {
  win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 12, 18, 12), "Europe/Berlin", 0);
  SYSTEMTIME st;
  for (auto _ : state) {
    GetLocalTime(&st);
    benchmark::DoNotOptimize(st);
  }
  win32_testing::UseRealClock();
}
BENCHMARK(BM_FakeLocalTime);

// Building the zone list, as the first enumeration at window creation does
// (the key-to-zone lookups stay cached, as they do within one process).
void BM_BuildZoneList(benchmark::State& state) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  for (auto _ : state) {
    win32_testing::ClearZoneListOverride();  // forgets the built list
    benchmark::DoNotOptimize(EnumDynamicTimeZoneInformation(0, &zone));
  }
}
BENCHMARK(BM_BuildZoneList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
