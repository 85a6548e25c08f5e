#pragma once
// The line a holder of the imports' lock file writes there, "PID HOST BOOT
// START", for tests that hold it themselves or leave one as a killed holder would.

#include <sys/types.h>

#include <string>

std::string thisMachine();
std::string thisBoot();
// The process's start time in clock ticks after boot.
unsigned long long startTimeOf(pid_t pid);

std::string lockHolderLine(pid_t pid, const std::string& host, const std::string& boot, unsigned long long start);
// The running test's own: a live holder on this machine.
std::string thisTestsLockLine();
