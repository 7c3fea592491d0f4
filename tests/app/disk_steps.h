// A kill test's child that counts each change it makes to the disk as a
// step of killtest::killedAt(), besides the copy steps: a name made by a
// link, renamed or removed. Most of what a step on a company's years does is
// such a change, and a database's commit is the removal of its journal.
#pragma once

#include "tests/dao/kill_at_step.h"

namespace killtest {

// Set in the child alone: the parent's own changes are never counted.
inline bool diskSteps = false;

// killedAt() with every change to the disk a step too.
template <class Work> bool killedAtDiskStep(int step, const Work &work)
{
    return killedAt(step, [&] {
        diskSteps = true;
        work();
    });
}

} // namespace killtest
