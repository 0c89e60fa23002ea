// Null, destroyed and unknown handles, odd rectangles and sizes, and empty or
// missing strings fail the way Windows fails, and never crash.
#include "layer_fixture.h"

namespace layer_test {
namespace {

// One API call reduced to a function of the window alone. Results are cast to intptr_t so that
// BOOL, handle and LRESULT returns can all be compared with 0.
struct Call {
  const char* name;
  std::function<intptr_t(HWND)> run;
  bool nullIsValid;  // a null window means something else here
};

std::vector<Call> WindowCalls() {
  // Static because the lambdas run after this function has returned, and because a lambda without
  // captures can still name them. The other arguments are valid, which leaves the window as the
  // only reason to fail. GetMessageW reports an error as -1, so its entry turns that into 0 and
  // anything else into 1.
  static RECT rect;
  static PAINTSTRUCT ps;
  static MSG msg;
  return {
      {"ShowWindow", [](HWND w) { return (intptr_t)ShowWindow(w, SW_SHOW); }, false},
      {"UpdateWindow", [](HWND w) { return (intptr_t)UpdateWindow(w); }, false},
      {"DestroyWindow", [](HWND w) { return (intptr_t)DestroyWindow(w); }, false},
      {"EnableWindow", [](HWND w) { return (intptr_t)EnableWindow(w, FALSE); }, false},
      {"IsWindowEnabled", [](HWND w) { return (intptr_t)IsWindowEnabled(w); }, false},
      {"GetClientRect", [](HWND w) { return (intptr_t)GetClientRect(w, &rect); }, false},
      {"GetWindowRect", [](HWND w) { return (intptr_t)GetWindowRect(w, &rect); }, false},
      {"SetWindowPos",
       [](HWND w) { return (intptr_t)SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE); },
       false},
      {"InvalidateRect", [](HWND w) { return (intptr_t)InvalidateRect(w, nullptr, FALSE); }, true},
      {"BeginPaint", [](HWND w) { return (intptr_t)BeginPaint(w, &ps); }, false},
      {"EndPaint", [](HWND w) { return (intptr_t)EndPaint(w, &ps); }, false},
      {"SendMessageW", [](HWND w) { return (intptr_t)SendMessageW(w, WM_USER, 0, 0); }, false},
      {"PostMessageW", [](HWND w) { return (intptr_t)PostMessageW(w, WM_USER, 0, 0); }, true},
      {"SetTimer", [](HWND w) { return (intptr_t)SetTimer(w, 1, 50, nullptr); }, true},
      {"KillTimer", [](HWND w) { return (intptr_t)KillTimer(w, 1); }, true},
      {"MessageBoxW", [](HWND w) { return (intptr_t)MessageBoxW(w, L"t", L"c", MB_OK); }, true},
      {"GetMessageW filtered",
       [](HWND w) { return GetMessageW(&msg, w, 0, 0) == -1 ? 0 : (intptr_t)1; }, true},
      {"PeekMessageW filtered",
       [](HWND w) { return (intptr_t)PeekMessageW(&msg, w, 0, 0, PM_REMOVE); }, true},
  };
}

// Runs the 18 calls against five kinds of bad handle. Seven of the calls accept null, so 18 * 5 -
// 7 = 83 combinations must return 0 and set ERROR_INVALID_WINDOW_HANDLE.
TEST_F(Layer, CallsOnAWindowThatIsNotThereFailWithAnInvalidHandle) {
  HWND destroyed = Create();
  ASSERT_TRUE(DestroyWindow(destroyed));
  struct Bad {
    const char* name;
    HWND window;
  };
  // HWND_TOPMOST is a z-order constant for SetWindowPos and not a window. The made-up numbers must
  // be refused without being followed as pointers.
  const Bad bad[] = {{"null", nullptr},
                     {"destroyed", destroyed},
                     {"unknown", reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5eed1))},
                     {"HWND_TOPMOST", HWND_TOPMOST},
                     {"misaligned", reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10011))}};
  // A healthy window beside the bad handles, so that a call which wrongly acted on some other
  // window, DestroyWindow above all, shows up in the check at the end.
  HWND live = Shown();
  for (const Call& call : WindowCalls()) {
    for (const Bad& b : bad) {
      // For these calls null is a request of its own: PostMessageW posts to the thread,
      // MessageBoxW has no owner, GetMessageW takes messages for any window.
      if (!b.window && call.nullIsValid) continue;
      // Cleared before each call so that an error left by the previous one cannot satisfy the
      // check.
      SetLastError(0);
      EXPECT_EQ(call.run(b.window), 0) << call.name << " on a " << b.name << " window";
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE))
          << call.name << " on a " << b.name << " window";
    }
  }
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow(destroyed));
  EXPECT_TRUE(IsWindow(live)) << "failed calls touched no other window";
  // A message may outlive its window, for example when the window is destroyed between fetching
  // and dispatching. Dispatching it must then do nothing and return 0.
  MSG msg{};
  msg.hwnd = destroyed;
  msg.message = WM_PAINT;
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  EXPECT_EQ(DispatchMessageW(nullptr), 0);
}

// A global because a timer callback is a plain function pointer with no room for context; the test
// resets it before use.
int callbackTicks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { callbackTicks++; }

TEST_F(Layer, OnlyRegisteredTimerCallbacksAreCalled) {
  HWND window = Shown();
  callbackTicks = 0;
  ASSERT_NE(SetTimer(window, 4, 50, CountTick), 0u);
  win32_testing::RunFor(100);
  // A period of 50 ms over 100 ms gives ticks at 50 and at 100. The count must still be 2 at the
  // end of the test.
  EXPECT_EQ(callbackTicks, 2);
  struct Forged {
    const char* name;
    UINT_PTR id;
    LPARAM proc;
  };
  // WM_TIMER carries the callback's address in lParam, and anyone can post that message. The first
  // entry would crash if it were called; the second is a real function, but it was registered for
  // id 4 and not 5, so id and address must match as a pair.
  const Forged forged[] = {
      {"an address that is no function", 4, 0x1234},
      {"a real callback under another id", 5, reinterpret_cast<LPARAM>(&CountTick)},
  };
  for (const Forged& f : forged) {
    PostMessageW(window, WM_TIMER, f.id, f.proc);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) << f.name;
    EXPECT_EQ(DispatchMessageW(&msg), 0) << f.name;
  }
  // Still 2: dispatching the posted messages ran no callback, not even the genuine one.
  EXPECT_EQ(callbackTicks, 2);
}

TEST_F(Layer, MissingOutputPointersFailWithoutWriting) {
  HWND window = Shown();
  EXPECT_FALSE(GetClientRect(window, nullptr));
  EXPECT_FALSE(GetWindowRect(window, nullptr));
  EXPECT_EQ(BeginPaint(window, nullptr), nullptr);
  // The error value is -1 and not 0, because 0 from GetMessageW means WM_QUIT. A loop that tests
  // for > 0 stops on both.
  EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
  EXPECT_FALSE(PeekMessageW(nullptr, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(TranslateMessage(nullptr));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
  EXPECT_EQ(LoadIconW(nullptr, nullptr), nullptr);
  // Predefined icons and cursors are small integers passed as a name pointer. They have to be
  // recognised before anything reads the name as a string.
  EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

TEST_F(Layer, ClassRegistrationRefusesBadAndDuplicateClasses) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = TestProc;
  struct Case {
    const char* name;
    const wchar_t* className;
    UINT cbSize;
    DWORD error;
  };
  // The duplicates rely on LayerTestWindow being registered already, and class names are compared
  // without regard to case. "Other" is a free name, so that entry can fail only on its cbSize.
  const Case cases[] = {
      {"duplicate", L"LayerTestWindow", sizeof(wc), ERROR_CLASS_ALREADY_EXISTS},
      {"duplicate in another case", L"layertestWINDOW", sizeof(wc), ERROR_CLASS_ALREADY_EXISTS},
      {"empty name", L"", sizeof(wc), ERROR_INVALID_PARAMETER},
      {"no name", nullptr, sizeof(wc), ERROR_INVALID_PARAMETER},
      {"wrong size", L"Other", 4, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    wc.lpszClassName = c.className;
    wc.cbSize = c.cbSize;
    SetLastError(0);
    EXPECT_EQ(RegisterClassExW(&wc), 0) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(RegisterClassExW(nullptr), 0);
}

TEST_F(Layer, CreationWithAnUnknownClassOrParentFails) {
  struct Case {
    const char* name;
    const wchar_t* className;
    HWND parent;
    DWORD error;
  };
  // A class name pointer as small as 0x1234 stands for an atom, so it has to be looked up and
  // never read as text. The last entry uses a registered class, which leaves the parent as its
  // only fault.
  const Case cases[] = {
      {"empty class name", L"", nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"no class name", nullptr, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"unregistered class", L"NoSuchClass", nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"unknown atom", reinterpret_cast<const wchar_t*>(0x1234), nullptr,
       ERROR_CANNOT_FIND_WND_CLASS},
      {"unknown parent", L"LayerTestWindow", reinterpret_cast<HWND>(0x777770),
       ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, c.className, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, c.parent,
                              nullptr, nullptr, nullptr),
              nullptr)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // Failure must come before the first creation message, so the window procedure never sees a
  // window that will not exist.
  EXPECT_TRUE(seen.empty()) << "no window procedure ran";
}

TEST_F(Layer, OddSizesAreClampedToTheTrackingLimits) {
  struct Case {
    const char* name;
    int width, height;  // outer size asked for
    LONG clientWidth, clientHeight;
  };
  // The frame takes 16 pixels of width and 39 of height: 1300 x 1000 outside is 1284 x 961 inside.
  // The smallest client, 1034 x 711, is therefore 1050 x 750 outside, and the largest, 3856 x
  // 2199, is 3872 x 2238.
  const Case cases[] = {
      {"negative", -100, -5, 1034, 711},
      {"zero", 0, 0, 1034, 711},
      {"huge", 0x7FFFFFF0, 0x7FFFFFF0, 3856, 2199},
      {"as asked", 1300, 1000, 1284, 961},
  };
  for (const Case& c : cases) {
    // The position is extreme as well: 2000000000 + 0x7FFFFFF0 does not fit in 32 bits, so a
    // bottom edge computed in plain int would overflow.
    HWND created =
        CreateWindowExW(0, L"LayerTestWindow", nullptr, WS_OVERLAPPEDWINDOW, -2000000000,
                        2000000000, c.width, c.height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(created, nullptr) << c.name;
    RECT r;
    GetClientRect(created, &r);
    EXPECT_EQ(r.right, c.clientWidth) << c.name << " at creation";
    EXPECT_EQ(r.bottom, c.clientHeight) << c.name << " at creation";
    // Asks for the same raw size again, now on an existing window, because resizing must apply the
    // same limits as creation.
    ASSERT_TRUE(SetWindowPos(created, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER));
    GetClientRect(created, &r);
    EXPECT_EQ(r.right, c.clientWidth) << c.name << " by SetWindowPos";
    EXPECT_EQ(r.bottom, c.clientHeight) << c.name << " by SetWindowPos";
    DestroyWindow(created);
  }
}

TEST_F(Layer, OddInvalidRectanglesAreClippedToTheClientArea) {
  struct Case {
    const char* name;
    RECT rect;
    int paints;
    RECT painted;
  };
  // The client area is 1194 x 811. The huge rectangle is 4000000000 wide, more than a signed
  // 32-bit width can hold, so it has to be clipped edge by edge. The last three cover no client
  // pixel and must cause no WM_PAINT, yet InvalidateRect still reports success for them.
  const Case cases[] = {
      {"huge", {-2000000000, -2000000000, 2000000000, 2000000000}, 1, {0, 0, 1194, 811}},
      {"partly outside", {-10, -10, 20, 30}, 1, {0, 0, 20, 30}},
      {"inverted", {50, 50, 10, 10}, 0, {}},
      {"empty", {5, 5, 5, 9}, 0, {}},
      {"wholly outside", {2000, 2000, 3000, 3000}, 0, {}},
  };
  HWND window = Shown();
  RECT painted{};
  answer = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint also validates the area. Without it the window would stay dirty and WM_PAINT
    // would keep coming.
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    EndPaint(w, &ps);
    return 0;
  };
  for (const Case& c : cases) {
    seen.clear();
    EXPECT_TRUE(InvalidateRect(window, &c.rect, FALSE)) << c.name;
    win32_testing::RunUntilIdle();
    EXPECT_EQ(CountOf(WM_PAINT), c.paints) << c.name;
    // With no paint, "painted" still holds the rectangle of an earlier case, so there is nothing
    // to compare.
    if (c.paints == 0) continue;
    EXPECT_EQ(painted.left, c.painted.left) << c.name;
    EXPECT_EQ(painted.top, c.painted.top) << c.name;
    EXPECT_EQ(painted.right, c.painted.right) << c.name;
    EXPECT_EQ(painted.bottom, c.painted.bottom) << c.name;
  }
}

TEST_F(Layer, PtInRectIncludesLeftAndTopOnly) {
  const RECT r{10, 20, 30, 40};
  struct Case {
    POINT p;
    BOOL inside;
  };
  // The right and bottom edges are outside: for x from 10 to 30 and y from 20 to 40, the last
  // point inside is (29, 39).
  const Case cases[] = {{{10, 20}, TRUE},  {{29, 39}, TRUE}, {{30, 25}, FALSE},
                        {{15, 40}, FALSE}, {{9, 25}, FALSE}, {{15, 19}, FALSE}};
  for (const Case& c : cases) {
    EXPECT_EQ(PtInRect(&r, c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  // The point lies between the swapped edges, but x = 20 is not at or beyond left = 30, so an
  // inverted rectangle contains nothing.
  const RECT inverted{30, 40, 10, 20};
  EXPECT_FALSE(PtInRect(&inverted, POINT{20, 30}));
}

}  // namespace
}  // namespace layer_test
