// What the seams library's files share. Private to testing/.
//
// Implements: the resets ResetLayer calls for each seam's own state.
// Limits: one thread.
#pragma once

namespace win32_testing {

void ResetFakeClock();
void ResetZoneAndLocaleSeams();
void ResetUserSeams();
void ResetGdiSeams();

}  // namespace win32_testing
