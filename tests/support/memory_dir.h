// Where tests keep their files.
#pragma once

#include <QStorageInfo>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// Every commit flushes the database files, which on a busy disk costs far
// more than the tests themselves (and can stall a step for seconds while
// other tests write): the folder is in memory when the machine has room
// there for many tests at once (each takes a megabyte or two), and in the
// usual temporary folder otherwise.
inline std::unique_ptr<QTemporaryDir> makeTestRoot()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QStorageInfo room(memory);
    if (room.isValid() && room.isReady() && !room.isReadOnly() && room.bytesAvailable() > (qint64(32) << 20)) {
        auto dir = std::make_unique<QTemporaryDir>(memory + QStringLiteral("/velmora-test-XXXXXX"));
        if (dir->isValid())
            return dir;
    }
    return std::make_unique<QTemporaryDir>();
}

} // namespace testsupport
