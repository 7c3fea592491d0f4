// Runs some work in a child process that is killed at the n-th step of
// a copy (dao::copyStep): the tests then look at what the kill left.
#pragma once

#include "platform/dao/backup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace killtest {

inline int killAtStep = 0;
inline int stepsTaken = 0;

inline void killAtTheStep()
{
    if (++stepsTaken == killAtStep)
        std::raise(SIGKILL);
}

// True when the child was killed at that step; false when the work ended
// before reaching it (every step has then been tried).
template <class Work> bool killedAt(int step, const Work &work)
{
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "no child process";
        return false;
    }
    if (pid == 0) {
        killAtStep = step;
        stepsTaken = 0;
        dao::setCopyStepHook(killAtTheStep);
        try {
            work();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << step << ": status " << status;
    return false;
}

} // namespace killtest
