#include "support/signal_process.h"

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Deeper than any chain of programs a test starts; stops a loop of parents.
constexpr int deepestDescent = 64;

struct ProcessStat {
    pid_t parent = 0;
    pid_t group = 0;
    unsigned long long startTime = 0;
};

// From /proc/PID/stat; nothing for a process that is not there (or a pid
// that cannot name one).
std::optional<ProcessStat> statOf(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    // The command's name is in parentheses and may hold any byte, ')' too.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string state;
    ProcessStat stat;
    fields >> state >> stat.parent >> stat.group;
    // The start time is the 22nd field; the group was the 5th.
    std::string skipped;
    for (int field = 6; field < 22; ++field) fields >> skipped;
    fields >> stat.startTime;
    if (!fields) return std::nullopt;
    return stat;
}

bool isDescendant(pid_t pid) {
    const pid_t self = getpid();
    for (int depth = 0; depth < deepestDescent && pid > 1; ++depth) {
        const std::optional<ProcessStat> stat = statOf(pid);
        if (!stat) return false;
        if (stat->parent == self) return true;
        pid = stat->parent;
    }
    return false;
}

}  // namespace

OwnProcess ownProcess(pid_t pid) {
    const std::optional<ProcessStat> stat = statOf(pid);
    if (!stat || !isDescendant(pid)) return {};
    return {pid, stat->startTime};
}

bool signalProcess(pid_t pid, int signal) { return pid > 0 && isDescendant(pid) && kill(pid, signal) == 0; }

bool signalProcess(const OwnProcess& process, int signal) {
    if (process.pid <= 0) return false;
    const std::optional<ProcessStat> stat = statOf(process.pid);
    if (!stat || stat->startTime != process.startTime) return false;
    return kill(process.pid, signal) == 0;
}

bool signalProcessGroup(pid_t leader, int signal) {
    if (leader <= 0 || !isDescendant(leader)) return false;
    const std::optional<ProcessStat> stat = statOf(leader);
    return stat && stat->group == leader && kill(-leader, signal) == 0;
}
