// The one header the application includes for the operating system.
// On Windows it is <windows.h>; elsewhere it is our own declarations of the
// Win32 subset the app uses, implemented in platform/linux.
#pragma once

#ifdef _WIN32
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#include <windows.h>
#include <windowsx.h>
#else
#include "linux/win32_api.h"
#endif
