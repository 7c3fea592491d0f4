// Child processes a benchmark forks to work beside each other.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <vector>

namespace benchsupport {

// Waits for every child: whether each exited with status 0.
inline bool allEndedWell(const std::vector<pid_t> &children)
{
    bool ended = true;
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ended = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ended;
}

} // namespace benchsupport
