// What the desktop backends (X11, Wayland) share: the stop signals, the
// scale the user asked for, the start-up trace, giving back start-up memory,
// and the choice between them.
//
// Implements: a self-pipe for SIGINT and SIGTERM; MARBELQUIST_SCALE and
// GDK_SCALE; MARBELQUIST_TRACE lines; the settle timer for
// ShedStartUpMemory; DesktopBackend, which picks X11 or Wayland at its init.
// Limits: one thread (the handlers only write to the pipe).
#pragma once

#include <cstdint>
#include <string>

#include "platform/linux/user32/user_internal.h"

namespace w32::desktop {

// ---- Stop signals ------------------------------------------------------------------------
// Installs the handlers once. Until LoopIsRunning is called a stop signal
// ends the process with 0 at once (nothing is running that could be lost);
// after it the signal only writes to the pipe, and the backend's wait
// turns it into a close request.
void CatchStopSignals();
void LoopIsRunning();
int StopFd();            // the pipe's read end for poll(), -1 when there is none
bool TakeStopRequest();  // true once after a stop signal; empties the pipe

// ---- Scale -------------------------------------------------------------------------------
// MARBELQUIST_SCALE, else GDK_SCALE, from 1 to 4; 0 when neither says.
// A value within 1/48 of an integer is that integer.
double ScaleFromEnvironment();
// A scale read from anywhere else (Xft.dpi / 96, a compositor's 120ths):
// clamped to 1 to 4 and snapped the same way.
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
// Why the X display that opened cannot be used, or did not answer; empty
// when it simply could not be opened.
std::string X11Problem();
// A table with no display behind it: every window slot does nothing (or
// fails), and init is the one given.
Backend WithoutDisplay(bool (*init)());
}  // namespace w32
