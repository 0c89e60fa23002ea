// A small window and a message recorder for the layer's own tests, on the
// headless backend with the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/linux/testing/testing.h"
#include "platform/win32.h"

namespace layer_test {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool windowValid;  // IsWindow(window) while the message ran
};

inline std::vector<Seen> seen;
// Answers a message instead of the default handling when it returns a value.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;
inline COLORREF paintColor = RGB(0, 0, 0);

inline LRESULT CALLBACK TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({window, message, wParam, lParam, IsWindow(window) != FALSE});
  if (answer) {
    if (auto result = answer(window, message, wParam, lParam)) return *result;
  }
  switch (message) {
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {1050, 750};
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      HBRUSH brush = CreateSolidBrush(paintColor);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(window, &ps);
      return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The messages seen, of the given kinds only, in order.
inline std::vector<UINT> Kinds(std::initializer_list<UINT> kinds) {
  std::vector<UINT> out;
  for (const Seen& s : seen) {
    for (UINT k : kinds) {
      if (s.message == k) out.push_back(k);
    }
  }
  return out;
}

inline int CountOf(UINT message) {
  int n = 0;
  for (const Seen& s : seen) n += s.message == message;
  return n;
}

class Layer : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_testing::ResetLayer();
    win32_testing::UseHeadless();
    win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 12, 18, 12), "UTC", 5000000);
    seen.clear();
    answer = nullptr;
    paintColor = RGB(0, 0, 0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LayerTestWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  void TearDown() override {
    answer = nullptr;
    win32_testing::ResetLayer();
  }
  static HWND Create(int width = 1210, int height = 850) {
    return CreateWindowExW(0, L"LayerTestWindow", L"Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  // Created, shown and painted once, with the record of it cleared.
  static HWND Shown() {
    HWND window = Create();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    win32_testing::RunUntilIdle();
    seen.clear();
    return window;
  }
};

}  // namespace layer_test
