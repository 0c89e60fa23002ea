// Our declarations of the Win32 subset MarbelquistClock uses, for Linux.
//
// Implements: the types, structures, constants and macros the app and the
// layer's own tests need, at the sizes and values Windows gives them, and the
// prototypes of the USER, GDI, time, zone and locale functions implemented
// in this folder, and the module lookup the app uses to find optional ones.
// Limits: only this subset; no ANSI (-A) variants; calling conventions are
// empty. WCHAR is wchar_t, 32 bits here: text is UTF-32 inside the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#define WINAPI
#define CALLBACK
#define APIENTRY

// ---- Base types ---------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned char BOOLEAN;
typedef unsigned short WORD;
// Fixed at 32 bits because long is 64 bits on 64-bit Linux; with unsigned long here, structures
// such as MSG would no longer have their Windows layout.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int INT;
typedef unsigned int UINT;
typedef int64_t LONGLONG;
typedef unsigned long long ULONGLONG;
// The _PTR types, WPARAM, LPARAM and LRESULT are pointer-sized, so a message parameter can carry
// an address. Passing one through DWORD or LONG would cut it to 32 bits.
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD LCID;
// Being wchar_t, it accepts L"..." literals directly. Each element takes 4 bytes on Linux against
// 2 on Windows, so buffer sizes must be counted in elements, not bytes.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- Handles --------------------------------------------------------------
struct HWND__;
// Each handle points to its own undefined structure, so the compiler rejects an HDC where an HWND
// is expected, and no code can dereference a handle by mistake.
struct HDC__;
struct HINSTANCE__;
struct HMENU__;
struct HICON__;
struct HBRUSH__;
struct HPEN__;
struct HFONT__;
struct HBITMAP__;
typedef HWND__* HWND;
typedef HDC__* HDC;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HMENU__* HMENU;
typedef HICON__* HICON;
// The same type as HICON, so an overload or template cannot tell a cursor from an icon.
typedef HICON HCURSOR;
typedef HBRUSH__* HBRUSH;
typedef HPEN__* HPEN;
typedef HFONT__* HFONT;
typedef HBITMAP__* HBITMAP;
// As void*, it accepts a brush, pen, font or bitmap without a cast, which lets SelectObject and
// DeleteObject take them all. Going back to a specific handle type needs an explicit cast.
typedef void* HGDIOBJ;

// ---- Structures -------------------------------------------------------------
struct RECT {
  // By Win32 convention right and bottom lie just outside the rectangle, so the width is right -
  // left: {14, 121, 201, 165} is 187 wide and 44 high.
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSEXW {
  // Win32 callers set this to sizeof(WNDCLASSEXW) before registering the class.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct CREATESTRUCTW {
  // The last argument of CreateWindowExW. A window procedure reads it through lParam during
  // WM_NCCREATE or WM_CREATE, the usual way to attach an object to its window.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width, and y before x, the reverse of CreateWindowExW's parameters. A
  // positional initialiser has to follow this order.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  // The weekday, 0 for Sunday, sits between month and day, so a positional initialiser for 15
  // March needs a weekday value between the 3 and the 15.
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// The leading fields of DYNAMIC_TIME_ZONE_INFORMATION, in the same order.
struct TIME_ZONE_INFORMATION {
  // Minutes to add to local time to get UTC, so zones east of Greenwich are negative: UTC+2 has a
  // Bias of -120.
  LONG Bias;
  WCHAR StandardName[32];
  // The change to standard time. A wMonth of 0 means the zone has no daylight saving; with wYear
  // 0, wDay is the occurrence of wDayOfWeek within the month, 1 to 5, where 5 means the last one.
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

struct DYNAMIC_TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  // Added to Bias while daylight time is in force. With Bias 300 and DaylightBias -60 the sum is
  // 240, which is UTC-4.
  LONG DaylightBias;
  WCHAR TimeZoneKeyName[128];
  BOOLEAN DynamicDaylightTimeDisabled;
};
typedef DYNAMIC_TIME_ZONE_INFORMATION* PDYNAMIC_TIME_ZONE_INFORMATION;

// ---- Macros -----------------------------------------------------------------
#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
// Red is the lowest byte, so a colour written in hex reads blue, green, red: 0x2B76D0 gives red
// 0xD0, green 0x76 and blue 0x2B.
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// Both halves are masked to 16 bits, so a negative low half cannot spill into the high one:
// MAKELONG(-5, 10) is 0x000AFFFB. The DWORD cast before the shift keeps a high half of 0x8000 or
// more from overflowing a signed int.
#define MAKELONG(a, b) ((LONG)(((WORD)((a)&0xffff)) | ((DWORD)((WORD)((b)&0xffff))) << 16))
// The step through DWORD zero-extends the value to 64 bits; converting straight from LONG would
// fill the upper half with ones when bit 31 is set.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign that LOWORD drops: 0xFFFB becomes -5. Coordinates can be
// negative, for example while the mouse is captured and leaves the window to the left.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Signed as well: a high word of 0xFF88 is -120, one notch towards the user.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
// Packs a 16-bit number into a pointer type. The result is an identifier, not the address of a
// string, and must not be dereferenced.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define WHEEL_DELTA 120

// ---- Window messages -------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends the message loop instead of reaching a window procedure: GetMessageW returns 0 for it, and
// wParam holds the exit code given to PostQuitMessage.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_GETMINMAXINFO 0x0024
// Arrives before WM_CREATE; returning FALSE from it cancels the creation of the window.
#define WM_NCCREATE 0x0081
// The last message a window gets, and so the usual place to release state attached to it.
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
// Unlike the other mouse messages here, its lParam holds screen coordinates, not client
// coordinates.
#define WM_MOUSEWHEEL 0x020A
#define WM_USER 0x0400

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define MK_LBUTTON 0x0001

#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---- Window styles, show commands, positions --------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
// Two bits, not one, so a test for a caption must compare the masked style with the whole value
// rather than with zero.
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Adds up to 0x00CF0000. WS_OVERLAPPED contributes nothing, being zero, so it cannot be tested for
// as a bit.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_DLGMODALFRAME 0x00000001L

#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
// Shares its value with SW_NORMAL, so the two cannot both be case labels in one switch.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// The SWP_NO... flags switch parts of a SetWindowPos call off: without this one cx and cy are
// applied, so a pure move has to pass it.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// These four are markers for SetWindowPos's insertAfter parameter, not windows. HWND_TOP equals a
// null handle, so null there means the top of the order.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
// The same number as IDI_APPLICATION; only the function it is passed to, LoadCursorW or LoadIconW,
// tells them apart.
#define IDC_ARROW MAKEINTRESOURCEW(32512)

// ---- Message boxes and beeps ------------------------------------------------
#define MB_OK 0x00000000L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
// The icon is a number within these bits, not a set of flags: 0x30 is the warning although it
// equals 0x10 | 0x20. Mask first, then compare for equality.
#define MB_ICONMASK 0x000000F0L
#define MB_TOPMOST 0x00040000L
#define IDOK 1

// ---- GDI --------------------------------------------------------------------
#define PS_SOLID 0
#define PS_NULL 5
#define TRANSPARENT 1
#define OPAQUE 2
#define SRCCOPY 0x00CC0020

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
// The font family occupies the bits above the pitch, so one argument carries both: DEFAULT_PITCH |
// FF_SWISS is 0x20.
#define FF_DONTCARE (0 << 4)
#define FF_SWISS (2 << 4)

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
// Measures instead of drawing, and writes the size needed back into the caller's rectangle.
#define DT_CALCRECT 0x00000400
// Without it, DrawTextW takes an ampersand as a mark to underline the next character and does not
// show it.
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// ---- Errors, locales ---------------------------------------------------------
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define LOCALE_USER_DEFAULT 0x0400

// ---- Process entry (defined by the app) --------------------------------------
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int showCommand);

// ---- USER ---------------------------------------------------------------------
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Three-valued despite BOOL: 0 for WM_QUIT, -1 for an error, otherwise nonzero. A loop that tests
// only for nonzero keeps running on an error.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns once the window procedure has handled the message, whereas PostMessageW queues it and
// returns at once.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL MessageBeep(UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
DWORD GetLastError(void);
void SetLastError(DWORD error);

// ---- GDI ----------------------------------------------------------------------
HGDIOBJ GetStockObject(int object);
HDC CreateCompatibleDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
BOOL DeleteDC(HDC dc);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
// Returns the object it replaces. Callers keep that and select it back before deleting their own,
// since a brush or pen should not be deleted while a DC still holds it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);

// ---- Time, zones, locale ---------------------------------------------------------
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
ULONGLONG GetTickCount64(void);
// Called with index 0, 1, 2 and so on until it returns ERROR_NO_MORE_ITEMS.
DWORD EnumDynamicTimeZoneInformation(DWORD index, PDYNAMIC_TIME_ZONE_INFORMATION zone);
BOOL SystemTimeToTzSpecificLocalTimeEx(const DYNAMIC_TIME_ZONE_INFORMATION* zone,
                                       const SYSTEMTIME* universal, LPSYSTEMTIME local);
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                     LPSYSTEMTIME local);
// A bufferLength of 0 asks for the size needed, in characters including the terminator, and writes
// nothing.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int bufferLength);

// ---- Modules -----------------------------------------------------------------------
typedef INT_PTR (*FARPROC)();
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
