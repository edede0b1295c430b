#pragma once
// The few operating-system services the demo system needs, behind calls of our own.

#include <string>

namespace norvane::corvista::platform {

// Shows a fatal error to the user. Here: the caption and the text on standard error (never blocks).
void messageBox(const std::string& caption, const std::string& text);

// The path of the running program (empty when it cannot be read).
std::string modulePath();

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that the program was started
// without (`program >&-`), so that no file or connection opened later takes its number and receives
// the log. Called first thing.
void openClosedStandardFiles();

// From now on SIGINT, SIGTERM and SIGHUP ask the display loop to close, as Escape does, so that the
// frames handed over are written and the settings written back. A second request while closing
// ends the process at once, with status 128 + its number, and removes the temporary file of a write
// it interrupts. The same signal again within a second of the first is the same request, whoever
// relays it (`timeout` passes a Ctrl+C on to the program, a shell passes on the terminal's
// hang-up), except a Ctrl+C typed at the terminal again: each typed one counts. Another signal, or
// the same one later, is a second request. SIGINT and SIGHUP inherited as ignored (nohup) stay
// ignored. A closed log pipe no longer ends the process.
void closeOnStopSignals();
// The number of the first of those signals caught, or 0.
int stopSignal();

// Ends the process at once with the status, its standard output and error flushed first: no
// destructor or exit handler runs (for when what they would reach, the window system, is gone).
[[noreturn]] void exitAtOnce(int status);

// Seconds of a steady clock, for timing work; only differences mean anything.
double processSeconds();

} // namespace norvane::corvista::platform
