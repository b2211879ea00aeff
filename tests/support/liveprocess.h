#pragma once
// A process of this computer that lives until the test ends it: the holder a lock file can
// name while it is alive.

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace proctest {

struct LiveProcess {
    pid_t pid = ::fork();
    LiveProcess()
    {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveProcess()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
};

} // namespace proctest
