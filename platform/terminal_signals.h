// Signals while the program owns the terminal.
//
// Every signal whose default action ends the program gives the terminal back
// first (its modes found at start, the normal screen, the cursor shown) and
// then ends the program as that signal does by default. A stop (Ctrl+Z, or
// SIGTSTP from kill) gives the terminal back, stops, and takes the terminal
// again when the program is continued in the foreground. A resize and a
// continue are noted for the platform and end its wait for input.
//
// A signal handler can reach nothing but globals, so this module keeps one
// record of the terminal's modes and the bytes that give it back; the
// platform fills it in (PrepareHandover) before it takes the terminal.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace tome {

// What giving the terminal back and taking it again takes.
struct TerminalHandover {
  termios normalMode{};          // the modes found at start
  termios rawMode{};             // the modes the program uses
  std::string leave;             // bytes that give the terminal back
  std::string enter;             // bytes that take it again
  std::string keypadXmit;        // ... without entering the alternate screen
  std::string resetCursorStyle;  // sent on leaving once the cursor's style was changed
};

// Opens the pipe that ends a wait for input when a signal comes, and makes
// sure the terminal is given back at exit(). False (errno set) on failure.
bool OpenSignalWakeUp();
// The end of that pipe to poll for reading; DrainWakeUp empties it.
int WakeUpDescriptor();
void DrainWakeUp();

// Copies the handover record where the handlers find it.
void PrepareHandover(const TerminalHandover& handover);

// Puts the handlers in place, remembering the dispositions found (a signal
// ignored at start stays ignored); RestoreSignalHandlers puts those back.
void InstallSignalHandlers();
void RestoreSignalHandlers();

// Sets the raw mode and sends the bytes that take the terminal (without
// entering the alternate screen unless `enterScreen`); false (errno set)
// when the modes cannot be set. Signals wait meanwhile.
bool TakeTerminalNow(bool enterScreen = true);
// Gives the terminal back at once if the program holds it; safe at any time.
void GiveTerminalBackNow();
// Whether the program holds the terminal now. After a stop it takes the
// terminal again here, once the program is in the foreground.
bool HoldsTerminal();

// Whether the default action of signal `number` ends the program (SIGKILL
// aside, which cannot be caught).
bool EndsTheProgram(int number);

// Holds off the signals that end the program while it lives: a child
// started and registered meanwhile is registered before such a signal acts.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Ends the program as signal `number` does by default, after ending the
// process registered with EndChildAtEnd, removing the file registered with
// RemoveAtEnd and giving the terminal back; safe in a signal handler.
[[noreturn]] void EndAsSignal(int number);

// The program changed the cursor's style, so leaving must reset it.
void NoteCursorStyleChanged();

// The bytes that reset the scroll region the program set, sent on leaving
// before the rest; empty while none is set. Leaving forgets them.
void NoteScrollRegion(const std::string& reset);

// A resize (SIGWINCH) / a continue (SIGCONT) happened since the last call.
bool TakeResized();
bool TakeContinued();

}  // namespace tome
