// A small window for the layer's end-to-end tests: it paints known colours
// and prints every click, wheel turn, size change and close it receives to
// stdout, one line each, so a script can drive it with xdotool and check.
//
// Options:
//   --size W H            outer size (default 1210 850)
//   --class NAME          window class (default MarbelquistClockWindow)
//   --title TEXT          title (default "MarbelquistClock - Time Studio")
//   --topmost-on-click    each click switches the topmost band
//   --box-on-click        each click opens a message box (timer 1 runs meanwhile)
//   --beep-on-click       each click beeps (MB_ICONINFORMATION)
//
// Colours: the client area is RGB(20, 40, 60) with a 100 x 100 square of
// RGB(250, 10, 120) at (100, 100).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32.h"

namespace {

struct Probe {
  bool topmostOnClick = false;
  bool boxOnClick = false;
  bool beepOnClick = false;
  bool topmost = false;
  int ticks = 0;  // WM_TIMER messages so far
  int width = 1210;
  int height = 850;
  std::wstring className = L"MarbelquistClockWindow";
  std::wstring title = L"MarbelquistClock - Time Studio";
};

Probe probe;

void Say(const char* format, long a = 0, long b = 0, long c = 0) {
  std::printf(format, a, b, c);
  std::printf("\n");
  std::fflush(stdout);
}

void Fill(HDC dc, RECT r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  Fill(dc, client, RGB(20, 40, 60));
  Fill(dc, {100, 100, 200, 200}, RGB(250, 10, 120));
  EndPaint(window, &ps);
  Say("PAINT %ld %ld", client.right, client.bottom);
}

void OnClick(HWND window, LPARAM lParam) {
  Say("CLICK %ld %ld", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (probe.topmostOnClick) {
    probe.topmost = !probe.topmost;
    SetWindowPos(window, probe.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Say("TOPMOST %ld", probe.topmost);
  }
  if (probe.beepOnClick) {
    MessageBeep(MB_ICONINFORMATION);
    Say("BEEP");
  }
  if (probe.boxOnClick) {
    const int before = probe.ticks;
    Say("BOX OPEN");
    const int result = MessageBoxW(window, L"Probe text\nsecond line", L"Probe Caption",
                                   MB_OK | MB_ICONINFORMATION);
    Say("BOX CLOSED %ld ticks %ld", result, probe.ticks - before);
  }
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {1050, 750};
      return 0;
    case WM_PAINT: OnPaint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnClick(window, lParam); return 0;
    case WM_MOUSEWHEEL: Say("WHEEL %ld", GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_SIZE:
      Say("SIZE %ld %ld %ld", static_cast<long>(wParam), LOWORD(lParam), HIWORD(lParam));
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_TIMER: probe.ticks++; return 0;
    case WM_CLOSE: Say("CLOSE"); break;
    case WM_DESTROY:
      Say("DESTROY");
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring Wide(const char* text) {
  std::wstring out;
  for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

void ReadOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 2 < argc) {
      probe.width = std::atoi(argv[++i]);
      probe.height = std::atoi(argv[++i]);
    } else if (arg == "--class" && i + 1 < argc) {
      probe.className = Wide(argv[++i]);
    } else if (arg == "--title" && i + 1 < argc) {
      probe.title = Wide(argv[++i]);
    } else if (arg == "--topmost-on-click") {
      probe.topmostOnClick = true;
    } else if (arg == "--box-on-click") {
      probe.boxOnClick = true;
    } else if (arg == "--beep-on-click") {
      probe.beepOnClick = true;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ReadOptions(argc, argv);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = probe.className.c_str();
  if (!RegisterClassExW(&wc)) return 1;
  HWND window = CreateWindowExW(0, probe.className.c_str(), probe.title.c_str(),
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, probe.width,
                                probe.height, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  SetTimer(window, 1, 50, nullptr);
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  Say("READY");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Say("EXIT %ld", static_cast<long>(msg.wParam));
  return static_cast<int>(msg.wParam);
}
