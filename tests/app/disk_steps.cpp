// The C library's calls that change names on the disk, taken by this test
// program first: in a child counting its disk steps, each is a step it may be
// killed at, before the change is made.
#include "tests/app/disk_steps.h"

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

template <class Call> Call next(const char *name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

void step()
{
    if (killtest::diskSteps)
        killtest::killAtTheStep();
}

} // namespace

extern "C" {

int rename(const char *from, const char *to) noexcept
{
    static const auto call = next<int (*)(const char *, const char *)>("rename");
    step();
    return call(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept
{
    static const auto call = next<int (*)(int, const char *, int, const char *)>("renameat");
    step();
    return call(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept
{
    static const auto call = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    step();
    return call(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept
{
    static const auto call = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    step();
    return call(fromDir, from, toDir, to, flags);
}

int unlink(const char *name) noexcept
{
    static const auto call = next<int (*)(const char *)>("unlink");
    step();
    return call(name);
}

int unlinkat(int dir, const char *name, int flags) noexcept
{
    static const auto call = next<int (*)(int, const char *, int)>("unlinkat");
    step();
    return call(dir, name, flags);
}

int rmdir(const char *name) noexcept
{
    static const auto call = next<int (*)(const char *)>("rmdir");
    step();
    return call(name);
}

int remove(const char *name) noexcept
{
    static const auto call = next<int (*)(const char *)>("remove");
    step();
    return call(name);
}

} // extern "C"
