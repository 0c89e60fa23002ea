// Modal message boxes.
//
// Implements: MessageBoxW as our own small window (title = caption, an icon
// for the MB_ICON* type, the text line by line, one OK button; Enter, Space
// and Escape close it when released, so does a click on OK or the window's close button)
// running its own message loop, drawn with the layer's own GDI calls. The
// owner is disabled while the box is open, so its clicks, wheel and close
// requests are dropped while its timers and paints go on; an owner that was
// already disabled (a box inside a box) is left disabled. The box is modal
// for its owner and stays above a topmost owner; it is centred on its owner,
// or on the owner's monitor when the owner is minimised or off the screen.
// A WM_QUIT seen inside ends the box and is posted again. Every box is
// reported to the test hook; a backend that can show no box runs it its own
// way (the headless one: the loop runs until the owner has received the
// number of WM_TIMER messages the hook answered).
// Limits: only OK (every MB_ button set shows OK and returns IDOK); no
// keyboard focus handling beyond the three keys; no word wrap (lines break
// at '\n' only); the size follows the longest line roughly.
#include <algorithm>
#include <map>

#include "platform/linux/hooks.h"
#include "platform/linux/user32/user_internal.h"

namespace w32 {
namespace {

constexpr wchar_t kBoxClass[] = L"MarbelquistMessageBox";

struct Box {
  HWND owner = nullptr;
  HWND window = nullptr;
  std::wstring text;
  UINT type = 0;
  RECT ok{};
  bool pressed = false;
  WPARAM armedKey = 0;  // Enter, Space or Escape pressed while the box was open
  bool done = false;
};

struct BoxState {
  std::map<HWND, Box*> byWindow;
  int open = 0;
};

BoxState& B() {
  static BoxState state;
  return state;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (wchar_t ch : text) {
    if (ch == L'\n') {
      lines.emplace_back();
    } else if (ch != L'\r') {
      lines.back() += ch;
    }
  }
  return lines;
}

// ---- Drawing -------------------------------------------------------------------------------
struct IconLook {
  COLORREF color;
  const wchar_t* glyph;
};

bool IconFor(UINT type, IconLook* look) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: *look = {RGB(232, 17, 35), L"X"}; return true;
    case MB_ICONQUESTION: *look = {RGB(0, 120, 215), L"?"}; return true;
    case MB_ICONEXCLAMATION: *look = {RGB(255, 185, 0), L"!"}; return true;
    case MB_ICONASTERISK: *look = {RGB(0, 120, 215), L"i"}; return true;
    default: return false;
  }
}

void FillSolid(HDC dc, RECT rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void DrawShape(HDC dc, RECT r, COLORREF fill, COLORREF outline, bool round) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (round) {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  } else {
    RoundRect(dc, r.left, r.top, r.right, r.bottom, 4, 4);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawLine(HDC dc, const std::wstring& text, RECT r, UINT align, COLORREF color) {
  SetTextColor(dc, color);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void PaintBox(HDC dc, const Box& box, int width, int height) {
  FillSolid(dc, {0, 0, width, height - 50}, RGB(255, 255, 255));
  FillSolid(dc, {0, height - 50, width, height}, RGB(240, 240, 240));
  HFONT font = CreateFontW(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           CLEARTYPE_QUALITY, 0, L"Segoe UI");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  int textLeft = 20;
  IconLook look;
  if (IconFor(box.type, &look)) {
    DrawShape(dc, {20, 20, 52, 52}, look.color, look.color, true);
    DrawLine(dc, look.glyph, {20, 20, 52, 52}, DT_CENTER, RGB(255, 255, 255));
    textLeft = 68;
  }
  int y = 26;
  for (const std::wstring& line : Lines(box.text)) {
    DrawLine(dc, line, {textLeft, y, width - 16, y + 20}, DT_LEFT, RGB(0, 0, 0));
    y += 20;
  }
  DrawShape(dc, box.ok, box.pressed ? RGB(204, 228, 247) : RGB(225, 225, 225), RGB(0, 120, 215),
            false);
  DrawLine(dc, L"OK", box.ok, DT_CENTER, RGB(0, 0, 0));
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// ---- The box window ----------------------------------------------------------------------------
LRESULT OnPaint(HWND window, Box& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  if (dc && GetClientRect(window, &client)) PaintBox(dc, box, client.right, client.bottom);
  EndPaint(window, &ps);
  return 0;
}

constexpr LPARAM KeyWasDown = 0x40000000;  // lParam bit 30: an auto-repeat

bool IsCloseKey(WPARAM key) { return key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE; }

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    B().byWindow[window] =
        static_cast<Box*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    return TRUE;
  }
  auto it = B().byWindow.find(window);
  if (it == B().byWindow.end()) return DefWindowProcW(window, message, wParam, lParam);
  Box& box = *it->second;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: return OnPaint(window, box);
    case WM_ERASEBKGND: return 1;
    // A press arms the box and its release closes it, so a key still held
    // from before the box appeared (the server replays it on focus) cannot
    // close it unseen.
    case WM_KEYDOWN:
      if (IsCloseKey(wParam) && !(lParam & KeyWasDown)) box.armedKey = wParam;
      return 0;
    case WM_KEYUP:
      if (IsCloseKey(wParam) && box.armedKey == wParam) box.done = true;
      return 0;
    case WM_LBUTTONDOWN:
      box.pressed = PtInRect(&box.ok, point);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      if (box.pressed && PtInRect(&box.ok, point)) box.done = true;
      box.pressed = false;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_CLOSE: box.done = true; return 0;
    case WM_NCDESTROY: B().byWindow.erase(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool RegisterBoxClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = BoxProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kBoxClass;
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The monitor the owner is on, or the screen where the backend knows no monitors.
RECT MonitorOfOwner(HWND owner, const RECT& screen) {
  const Backend& backend = CurrentBackend();
  return backend.monitorOf ? backend.monitorOf(owner) : screen;
}

// Centred over the owner; on its monitor when there is none to see: no
// owner, a minimised one or one entirely off the screen.
RECT BoxPlace(HWND owner, const Box& box) {
  size_t longest = 0;
  const auto lines = Lines(box.text);
  for (const auto& line : lines) longest = std::max(longest, line.size());
  const int left = (box.type & MB_ICONMASK) ? 68 : 20;
  const int width = std::clamp(static_cast<int>(longest) * 8 + left + 30, 300, 640) + kFrameWidth;
  const int height = static_cast<int>(std::min<size_t>(lines.size(), 30)) * 20 + 110 + kFrameHeight;
  const POINT size = CurrentBackend().screen();
  const RECT screen{0, 0, size.x, size.y};
  RECT o{};
  const Window* w = PeekWindowRecord(owner);
  if (!w || w->minimized || !GetWindowRect(owner, &o) || !Meets(o, screen)) {
    o = MonitorOfOwner(owner, screen);
  }
  const int x = o.left + (o.right - o.left - width) / 2;
  const int y = o.top + (o.bottom - o.top - height) / 2;
  return {x, y, x + width, y + height};
}

HWND OpenBoxWindow(Box& box, const std::wstring& caption) {
  if (!RegisterBoxClass()) return nullptr;
  const RECT place = BoxPlace(box.owner, box);
  Window* owner = PeekWindowRecord(box.owner);
  const DWORD ex = WS_EX_DLGMODALFRAME |
                   ((owner && owner->topmost) || (box.type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
  HWND window = CreateWindowExW(ex, kBoxClass, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                place.left, place.top, place.right - place.left,
                                place.bottom - place.top, box.owner, nullptr, nullptr, &box);
  Window* w = PeekWindowRecord(window);
  if (!w) return nullptr;
  w->isMessageBox = true;
  RECT client;
  GetClientRect(window, &client);
  box.ok = {client.right - 100, client.bottom - 38, client.right - 12, client.bottom - 12};
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return window;
}

int OwnerTicks(HWND owner) {
  Window* w = PeekWindowRecord(owner);
  return w ? w->timers : 0;
}

// Returns the owner's WM_TIMER count at the end.
int RunBox(Box& box, const std::wstring& caption, int startTicks, int ticksOpen) {
  if (auto unseen = CurrentBackend().runUnseenBox) return unseen(box.owner, startTicks, ticksOpen);
  int ticks = startTicks;
  box.window = OpenBoxWindow(box, caption);
  while (box.window && IsWindow(box.window) && !box.done && (!box.owner || IsWindow(box.owner))) {
    if (!RunOneMessage()) break;
    ticks = std::max(ticks, OwnerTicks(box.owner));
  }
  return std::max(ticks, OwnerTicks(box.owner));
}

}  // namespace

bool RunOneMessage() {
  MSG m;
  const int got = NextMessage(&m, nullptr, 0, 0, true, true);
  if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));  // for the loop outside
  if (got <= 0) return false;
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return true;
}

void ResetMessageBoxes() {
  B().byWindow.clear();
  B().open = 0;
}

}  // namespace w32

using namespace w32;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (owner && !FindWindowRecord(owner)) return 0;
  Box box;
  box.owner = owner;
  box.text = text ? text : L"";
  box.type = type;
  const std::wstring title = caption ? caption : L"Error";
  const Hooks& hooks = TestHooks();
  const int ticksOpen = hooks.messageBoxOpened
                            ? hooks.messageBoxOpened(owner, title, box.text, type, B().open + 1)
                            : 0;
  B().open++;
  const bool disabledHere = owner && IsWindowEnabled(owner);
  if (disabledHere) EnableWindow(owner, FALSE);
  const int startTicks = OwnerTicks(owner);
  const int endTicks = RunBox(box, title, startTicks, ticksOpen);
  // The owner is enabled again before the box goes, so it gets the focus back.
  if (disabledHere && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (box.window && IsWindow(box.window)) DestroyWindow(box.window);
  B().open--;
  if (hooks.messageBoxClosed) hooks.messageBoxClosed(endTicks - startTicks);
  return IDOK;
}
