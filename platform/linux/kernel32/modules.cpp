// The module lookup the app uses for functions that not every system has.
//
// Implements: GetModuleHandleW for the program itself (nullptr) and for
// kernel32 ("kernel32.dll" or "kernel32", in any case), GetProcAddress on
// kernel32 for SystemTimeToTzSpecificLocalTimeEx.
// Limits: no other module or name is known: nullptr, with ERROR_MOD_NOT_FOUND
// for a module (GetProcAddress leaves the last error alone); nothing is loaded.
#include <cstring>
#include <cwctype>

#include "platform/linux/win32_api.h"

namespace {

// Only their addresses matter.
HMODULE Program() {
  static char anchor;
  return reinterpret_cast<HMODULE>(&anchor);
}

HMODULE Kernel32() {
  static char anchor;
  return reinterpret_cast<HMODULE>(&anchor);
}

bool SameNoCase(const WCHAR* a, const WCHAR* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return Program();
  if (SameNoCase(moduleName, L"kernel32.dll") || SameNoCase(moduleName, L"kernel32")) {
    return Kernel32();
  }
  SetLastError(126);  // ERROR_MOD_NOT_FOUND
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (module != Kernel32() || procName == nullptr) return nullptr;
  if (std::strcmp(procName, "SystemTimeToTzSpecificLocalTimeEx") != 0) return nullptr;
  return reinterpret_cast<FARPROC>(
      reinterpret_cast<void (*)()>(&SystemTimeToTzSpecificLocalTimeEx));
}
