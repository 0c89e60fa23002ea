// What the desktop backends (X11, Wayland) share: the stop signals, the
// scale the user asked for, the start-up trace, giving back start-up memory,
// and the choice between them.
//
// Implements: a self-pipe for SIGINT and SIGTERM with a one-second
// deadline; the reading of a scale (MARBELQUIST_SCALE, GDK_SCALE, Xft.dpi);
// MARBELQUIST_TRACE lines; the settle timer for ShedStartUpMemory;
// DesktopBackend, which picks X11 or Wayland at its init.
// Limits: one thread (the handlers only write to the pipe, set the alarm
// and end the process).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/linux/user32/user_internal.h"

namespace w32::desktop {

// ---- Stop signals ------------------------------------------------------------------------
// Installs the handlers once, first thing in main. Until LoopIsRunning is
// called a stop signal ends the process with 0 at once (nothing is running
// that could be lost); after it the signal writes to the pipe, the
// backend's wait turns it into a close request, and a process still there
// a second after the first stop ends with 0 (SIGALRM, which nothing else
// may use).
void CatchStopSignals();
void LoopIsRunning();
int StopFd();            // the pipe's read end for poll(), -1 when there is none
bool TakeStopRequest();  // true once after a stop signal; empties the pipe

// ---- Scale -------------------------------------------------------------------------------
// Every scale the desktop writes as text goes through one reading: a
// decimal number (digits with an optional fraction), blanks allowed around
// it; wholeOnly: digits only. Anything else (a sign, an exponent, hex,
// trailing letters) and zero are no scale: 0, so the caller takes its
// default. The number is divided by perUnit (96 for a dpi), then clamped to
// 1 to 4 and snapped like SnapScale: a value above 4 asks for the largest
// picture there is, not for the smallest.
double ParseScale(std::string_view text, double perUnit = 1, bool wholeOnly = false);
// MARBELQUIST_SCALE, else GDK_SCALE (whole numbers only), through
// ParseScale; 0 when neither says.
double ScaleFromEnvironment();
// A scale read from anywhere else (a compositor's 120ths):
// clamped to 1 to 4; within 1/48 of an integer it is that integer.
double SnapScale(double s);

// ---- Trace (MARBELQUIST_TRACE=1) ---------------------------------------------------------
bool Tracing();
long long WallMicros();  // since the epoch, comparable with a launcher's clock
void Trace(const char* event, long long at, long long micros);
int64_t MonotonicNs();

// ---- Start-up memory ---------------------------------------------------------------------
void NotePresent();      // a frame reached the screen
void ShedWhenSettled();  // call before a wait: gives the start's pages back once

}  // namespace w32::desktop

namespace w32 {
// The two desktop backends; each init fails quietly when its display server
// cannot be reached.
const Backend& X11Backend();
const Backend& WaylandBackend();
// A table with no display behind it: every window slot does nothing (or
// fails), and init is the one given.
Backend WithoutDisplay(bool (*init)());
}  // namespace w32
