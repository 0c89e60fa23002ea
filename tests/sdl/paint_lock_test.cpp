// The SDL backend's paint on SDL's dummy video driver: a window surface that
// will not lock still gets the picture, and every lock is undone once.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "platform/win32.h"

namespace {

int locksToRefuse = 0;  // the next this many locks fail
int locks = 0;          // locks that succeeded
int unlocks = 0;

}  // namespace

// The backend's calls reach these before SDL's own.
extern "C" int SDL_LockSurface(SDL_Surface* surface) {
  static auto real = reinterpret_cast<int (*)(SDL_Surface*)>(dlsym(RTLD_NEXT, "SDL_LockSurface"));
  if (locksToRefuse > 0) {
    --locksToRefuse;
    return SDL_SetError("surface busy");
  }
  ++locks;
  return real(surface);
}

extern "C" void SDL_UnlockSurface(SDL_Surface* surface) {
  static auto real =
      reinterpret_cast<void (*)(SDL_Surface*)>(dlsym(RTLD_NEXT, "SDL_UnlockSurface"));
  ++unlocks;
  real(surface);
}

namespace {

COLORREF paintColor = RGB(0, 0, 0);

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(paintColor);
  if (dc) FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(window, &ps);
  return 0;
}

SDL_Surface* SurfaceOf(HWND window) {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* native = SDL_GetWindowFromID(id);
    if (native && SDL_GetWindowData(native, "hwnd") == window) return SDL_GetWindowSurface(native);
  }
  return nullptr;
}

// The window surface's pixel as RGB(r, g, b); the dummy driver's is XRGB8888.
COLORREF Shown(HWND window, int x, int y) {
  SDL_Surface* surface = SurfaceOf(window);
  if (!surface) return 0xFFFFFFFFu;
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

TEST(SdlPaint, ASurfaceThatWillNotLockIsNeverLeftLockedOrUnlockedTwice) {
  ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SdlPaintTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND window = CreateWindowExW(0, L"SdlPaintTest", L"Test", WS_OVERLAPPEDWINDOW, 0, 0, 416, 339,
                                nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  ASSERT_NE(SurfaceOf(window), nullptr);
  const struct {
    const char* name;
    int refused;  // locks that fail during the paint
    COLORREF painted;
    COLORREF expected;  // what the window surface shows afterwards
  } cases[] = {
      {"locks", 0, RGB(10, 20, 30), RGB(10, 20, 30)},
      {"no lock to draw in, one to present", 1, RGB(200, 0, 0), RGB(200, 0, 0)},
      {"no lock at all: the last picture stays", 2, RGB(0, 200, 0), RGB(200, 0, 0)},
      {"locks again", 0, RGB(0, 0, 200), RGB(0, 0, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    locks = unlocks = 0;
    locksToRefuse = c.refused;
    paintColor = c.painted;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    locksToRefuse = 0;
    EXPECT_EQ(unlocks, locks) << "every lock undone, and nothing else";
    EXPECT_EQ(Shown(window, 5, 5), c.expected);
    EXPECT_EQ(Shown(window, 399, 299), c.expected);
  }
  DestroyWindow(window);
}

}  // namespace
