#include "support/lock_holder.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string thisMachine() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

std::string thisBoot() { return firstLine("/proc/sys/kernel/random/boot_id"); }

unsigned long long startTimeOf(pid_t pid) {
    const std::string stat = firstLine("/proc/" + std::to_string(pid) + "/stat");
    // The command's name is in parentheses and may hold any byte; the start
    // time is the 22nd field, the state after the name the 3rd.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int index = 3; index < 22; ++index) fields >> field;
    unsigned long long start = 0;
    fields >> start;
    return start;
}

std::string lockHolderLine(pid_t pid, const std::string& host, const std::string& boot, unsigned long long start) {
    return std::to_string(pid) + " " + host + " " + boot + " " + std::to_string(start) + "\n";
}

std::string thisTestsLockLine() { return lockHolderLine(getpid(), thisMachine(), thisBoot(), startTimeOf(getpid())); }
