/*
 * Compares file stamps to the nanosecond and builds a text that identifies a file on disk by
 * device, inode and birth time.
 */
#include "platform/text/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace text {

bool operator==(const FileStamp &a, const FileStamp &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec
        && a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
}

QByteArray diskIdentity(int dirfd, const char *path, int flags)
{
    struct statx st { };
    // A failed call gives an empty identity, which callers must not take for a match between two
    // files.
    if (::statx(dirfd, path, flags, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    QByteArray out = QByteArray::number(quint64(::makedev(st.stx_dev_major, st.stx_dev_minor))) + ':'
        + QByteArray::number(quint64(st.stx_ino));
    // The call can succeed without a birth time; the mask tells, and the identity then ends at the
    // inode.
    if (st.stx_mask & STATX_BTIME)
        out += ':' + QByteArray::number(qint64(st.stx_btime.tv_sec)) + '.'
            + QByteArray::number(quint64(st.stx_btime.tv_nsec));
    return out;
}

} // namespace text
