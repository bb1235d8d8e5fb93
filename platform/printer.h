// The printer: our stand-in for the PC's first parallel port.
//
// TOME_PRINTER names where print jobs go. A value beginning with "|" is a
// command: each job is piped to it through /bin/sh -c, with the command's
// own output sent to /dev/null so that it cannot draw over the viewer. Any
// other value is the path of a device or a file, opened once at start-up
// for appending (a missing file is created, its permissions as the umask
// gives). Unset or empty, the destination is /dev/lp0, the first parallel
// port, which is never created.
//
// A path under /dev must name an existing device; nothing is ever created
// there. A terminal line takes raw output (no output processing) during a
// job only, and has its own settings back after it.
//
// Bytes go out unchanged and in order. Writes never block the viewer: the
// destination is written without blocking, and while it takes no more
// bytes the printer waits in short steps, asking its stop check between
// them, so a reader's Esc still stops a job that a stalled printer or a
// command that stopped reading would otherwise freeze. A stopped job goes
// on to the end of its current line; whatever the destination has not
// taken a few seconds later is dropped, but never a part of a printer
// command that has begun to go out: its rest is kept for the start of the
// next job, which the caller begins with the printer's reset. A command
// that exits early turns the rest of the job into write errors (never
// SIGPIPE), and every command started is waited for.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tome {

// Where jobs go, as a value of TOME_PRINTER gives it.
struct PrinterDestination {
  bool isCommand = false;
  std::string target;  // the device or file path, or the command
  bool create = true;  // a missing file is created (not for the default device)
};

constexpr char kDefaultPrinterDevice[] = "/dev/lp0";

// The destination for a value of TOME_PRINTER (nullptr: not set).
PrinterDestination ParsePrinterSetting(const char* value);

// The status byte of a parallel port as the BIOS printer service reports it
// (bit 7 not busy, 5 paper out, 4 selected, 3 I/O error), made from the
// port's status register as Linux reads it (LPGETSTATUS), where the error
// line is active low.
uint8_t BiosPrinterStatus(int portStatus);
// Not busy, selected, no I/O error and paper present: status AND B8h = 90h.
bool StatusSaysReady(uint8_t biosStatus);

class Printer {
 public:
  // Asked while the printer waits for the destination: true stops the job.
  using StopCheck = std::function<bool()>;

  // Opens a device or file destination now; a command is started per job.
  explicit Printer(PrinterDestination destination);
  // The destination that TOME_PRINTER names.
  static std::unique_ptr<Printer> FromEnvironment();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // True when a job can start: a parallel port reports ready, a file or
  // other device is open, a command can be run. A device or file that could
  // not be opened at start-up is tried again here.
  bool Ready();

  // Starts a job (for a command: starts the command). `stop` is asked while
  // the printer waits.
  void StartJob(StopCheck stop);
  // Sends bytes of the job; a printer command is sent in one call, so that
  // it is never cut. The result is the I/O result of the writes it made: 0,
  // or the error number of a failed write. The bytes of a failed write are
  // dropped and the job goes on.
  int Send(std::string_view bytes);
  // Waits until every byte sent so far has reached the destination (or the
  // job was stopped); the I/O result as for Send.
  int Flush();
  // The job is to stop after its current line (the reader's Esc).
  void RequestStop() { stopRequested_ = true; }
  // Ends the job: delivers what is left (a stopped job for a few seconds
  // at most), and for a command closes its input and waits for it to end.
  // Returns the I/O result as for Send.
  int EndJob();

  // The stop check answered true, or RequestStop was called.
  bool StopRequested() const { return stopRequested_; }
  // The job ended with bytes left undelivered, or its command ended early.
  bool Abandoned() const { return abandoned_; }
  // A write of the job failed, or its command ended with a failure.
  bool JobFailed() const { return failed_; }
  // The job before this one was cut short: this one must begin with the
  // printer's reset.
  bool NeedsReset() const { return needsReset_; }
  // The destination is a terminal, whose screen a job writes over.
  bool IsTerminal() const;

 private:
  bool OpenDevice();
  void SetRawOutput();
  void RestoreOutput();
  int WriteSome(bool& progress);
  int WaitForRoom(size_t limit);
  void DeliverOrCut();
  void Abandon();
  void WaitUntilRead();
  void CloseCommandInput();
  void WaitForCommand();
  void EndCommand();

  PrinterDestination destination_;
  int fd_ = -1;          // device or file, or the command's input while a job runs
  pid_t command_ = -1;   // the running command (a process group of its own)
  std::string pending_;  // bytes sent but not yet taken by the destination
  // Where each printer command lies in the job's bytes, counted from the
  // job's first byte, and how many of them have been written.
  std::deque<std::pair<uint64_t, uint64_t>> commands_;
  uint64_t sentBytes_ = 0, writtenBytes_ = 0;
  StopCheck stop_;
  bool stopRequested_ = false;
  bool abandoned_ = false;
  bool failed_ = false;
  bool needsReset_ = false;
  termios savedModes_{};  // a terminal line's own settings, while a job runs
  bool modesSaved_ = false;
};

}  // namespace tome
