// The tests' one way to signal a process: only processes the test started,
// and never a pid that kill() would take as a group or as every process.

#include "support/signal_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// A child that sleeps until signalled; in a group of its own when asked.
pid_t startSleeper(bool ownGroup = false) {
    const pid_t child = fork();
    if (child == 0) {
        if (ownGroup) setpgid(0, 0);
        for (;;) pause();
    }
    if (ownGroup) setpgid(child, child);
    return child;
}

// The signal that ended it; 0 when it exited.
int endingSignal(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A grandchild, whose parent (the shell) has ended by the time this returns.
pid_t startOrphan() {
    FILE* shell = popen("sleep 2 >/dev/null 2>&1 & echo $!", "r");
    pid_t orphan = -1;
    if (fscanf(shell, "%d", &orphan) != 1) orphan = -1;
    pclose(shell);
    return orphan;
}

}  // namespace

// Signal 0 sends nothing, so a guard that let one of these through does no
// harm here, yet kill() would report success and the test would see it.
TEST(SignalProcess, RefusesEveryPidTheTestDidNotStart) {
    const struct {
        const char* what;
        pid_t pid;
    } refused[] = {
        {"every process", -1},
        {"the test's own group", 0},
        {"a group by its negative id", -getpgrp()},
        {"the lowest pid", INT_MIN},
        {"init", 1},
        {"the test itself", getpid()},
        {"the test's parent", getppid()},
    };
    for (const auto& pid : refused) {
        EXPECT_FALSE(signalProcess(pid.pid, 0)) << pid.what;
        EXPECT_FALSE(signalProcessGroup(pid.pid, 0)) << pid.what;
        EXPECT_EQ(ownProcess(pid.pid).pid, -1) << pid.what;
    }
    EXPECT_FALSE(signalProcess(OwnProcess{-1, 0}, 0));
}

TEST(SignalProcess, SignalsAChildUntilItIsReaped) {
    const pid_t child = startSleeper();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(signalProcess(child, SIGTERM));
    EXPECT_EQ(endingSignal(child), SIGTERM);
    EXPECT_FALSE(signalProcess(child, 0)) << "a reaped pid may be anyone's next";
}

// What a program the test started has started in turn, after that program
// has ended: signalled only when noted beforehand, and only while the pid is
// still the process that was noted.
TEST(SignalProcess, SignalsAnOrphanNotedWhileItWasADescendant) {
    // The middle process, a shell, waits for a line so that the grandchild
    // can be noted while it still has its parent.
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const pid_t middle = fork();
    if (middle == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        for (const int end : {input[0], input[1], output[0], output[1]}) close(end);
        execl("/bin/sh", "sh", "-c", "sleep 30 >/dev/null 2>&1 & echo $!; read line", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    char digits[32] = {};
    ASSERT_GT(read(output[0], digits, sizeof digits - 1), 0);
    const pid_t grandchild = std::atoi(digits);
    const OwnProcess noted = ownProcess(grandchild);
    EXPECT_EQ(noted.pid, grandchild);
    close(input[1]);
    close(output[0]);
    ASSERT_EQ(endingSignal(middle), 0);

    EXPECT_FALSE(signalProcess(grandchild, 0)) << "no longer a descendant";
    EXPECT_FALSE(signalProcess(OwnProcess{grandchild, noted.startTime + 1}, 0)) << "as if its pid were reused";
    EXPECT_TRUE(signalProcess(noted, SIGKILL));
    EXPECT_EQ(ownProcess(startOrphan()).pid, -1) << "an orphan noted too late";
}

TEST(SignalProcess, SignalsTheGroupOfADescendantThatLeadsOne) {
    const pid_t inOurGroup = startSleeper();
    const pid_t leader = startSleeper(true);
    EXPECT_FALSE(signalProcessGroup(inOurGroup, 0)) << "its group is the test's own";
    EXPECT_TRUE(signalProcessGroup(leader, SIGTERM));
    EXPECT_EQ(endingSignal(leader), SIGTERM);
    ASSERT_TRUE(signalProcess(inOurGroup, SIGKILL));
    EXPECT_EQ(endingSignal(inOurGroup), SIGKILL);
}
