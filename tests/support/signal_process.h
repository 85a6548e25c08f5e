#pragma once
// The one way tests and benchmarks signal a process. kill() takes a pid of 0
// or below as a whole process group, and -1 as every process the caller may
// signal (for root, the whole machine), so a pid read wrongly must never reach
// it; nor may a pid the test did not start, such as one a stranger reuses.

#include <sys/types.h>

// A process the test started, directly or through a program it started,
// noted with its start time so that a reused pid is never taken for it.
struct OwnProcess {
    pid_t pid = -1;
    unsigned long long startTime = 0;
};

// Notes the pid as the test's own when it is this process's descendant now,
// so that it can still be signalled after its parent has ended; otherwise the
// result has pid -1, which nothing signals.
OwnProcess ownProcess(pid_t pid);

// Sends the signal to a descendant of this process, or to a process noted by
// ownProcess that is still the one noted. Refuses anything else (a pid of 0
// or below above all) and sends nothing. True when the signal was sent.
bool signalProcess(pid_t pid, int signal);
bool signalProcess(const OwnProcess& process, int signal);

// The same for the process group a descendant leads.
bool signalProcessGroup(pid_t leader, int signal);
