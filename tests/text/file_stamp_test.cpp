#include "platform/text/file_stamp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

timespec at(std::chrono::system_clock::time_point t)
{
    const auto since = t.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    return {static_cast<time_t>(seconds.count()),
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

} // namespace

// Settled only once both its modification and its change are three seconds
// old: either one recent keeps the look from being kept.
TEST(FileStamp, SettledOnlyWhenBothTimesAreOldEnough)
{
    const auto now = std::chrono::system_clock::now();
    struct Case {
        std::chrono::milliseconds modified, changed; // how long before the look
        bool settled;
    };
    const Case cases[] = {
        {10s, 10s, true},
        {3s, 3s, true},
        {10s, 1s, false}, // modification time set back by a copy that keeps times
        {1s, 10s, false},
        {2999ms, 10s, false},
        {10s, 2999ms, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.modified.count()) + " ms, " + std::to_string(c.changed.count()) + " ms");
        text::FileStamp stamp;
        stamp.mtime = at(now - c.modified);
        stamp.ctime = at(now - c.changed);
        EXPECT_EQ(text::settled(stamp, now), c.settled);
    }
}

// A file whose modification time is set back an hour, as a copy that keeps
// times leaves it: its change time is now, and it is not settled until
// three seconds later.
TEST(FileStamp, AModificationTimeSetBackLeavesTheLookUnsettled)
{
    QTemporaryDir tmp;
    const fs::path file = fs::path(tmp.path().toStdString()) / "tesorer.mdb";
    std::ofstream(file) << "Núria";
    const auto now = std::chrono::system_clock::now();
    const timespec times[2] = {at(now - 1h), at(now - 1h)};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const std::optional<text::FileStamp> stamp = text::fileStamp(file);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->mtime.tv_sec, times[0].tv_sec);
    EXPECT_FALSE(text::settled(*stamp, now));
    EXPECT_TRUE(text::settled(*stamp, std::chrono::system_clock::now() + 4s));

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(text::fileStampOf(fd), stamp);
    ::close(fd);
}
