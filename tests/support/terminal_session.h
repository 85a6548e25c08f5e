#pragma once
// Runs a program as the foreground job of its own session on a
// pseudo-terminal, as a shell with job control would, so that Ctrl+C, Ctrl+Z
// and Ctrl+Backslash typed on the terminal reach it as signals, and a stopped
// job can be continued in the foreground again.

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>

#include "support/run_program.h"

struct TerminalSession {
    int master = -1;
    pid_t shell = -1;        // the session leader, which starts and waits for the job
    pid_t job = -1;          // the program, leader of its process group
    int jobEvents = -1;      // what the shell saw of the job, one line each
    int shellCommands = -1;  // a byte here continues a stopped job in the foreground
    std::string output;      // everything the terminal has shown so far
};

// Standard input, output and error of the program are the terminal, of the
// width given; its standard input from run is not used.
TerminalSession startInTerminal(const ProgramRun& run, int columns = 100);
void typeOnTerminal(TerminalSession& session, std::string_view bytes);
// Reads what the terminal shows until the output from offset from on holds
// text; false when it did not come within 30 s.
bool waitForOutput(TerminalSession& session, std::string_view text, std::size_t from = 0);
// The same for the status line: until the last one shown is text.
bool waitForStatus(TerminalSession& session, std::string_view text);
// Reads what the terminal shows until nothing more comes for waitMs.
void readUntilQuiet(TerminalSession& session, int waitMs);
// The next thing the job did: "stopped", "exited N" or "killed N" (the
// signal's number); "" when nothing happened within waitMs.
std::string waitForJob(TerminalSession& session, int waitMs = 30'000);
void continueJob(TerminalSession& session);
// bg: continues a stopped job with the terminal left to the shell.
void continueJobInBackground(TerminalSession& session);
// Sets the terminal's width, as a window resized would.
void resizeTerminal(TerminalSession& session, int columns);
// The terminal's modes as the program sees them.
termios terminalModes(const TerminalSession& session);
// "echo, lines" or "no echo, raw", from the local modes.
std::string describeModes(const termios& modes);
// Ends the job if it still runs and closes the terminal.
void closeTerminalSession(TerminalSession& session);

// The status line last shown: the text after the last carriage return, with
// the erase-to-end-of-line sequence and line ends taken out.
std::string lastStatusLine(std::string_view output);
