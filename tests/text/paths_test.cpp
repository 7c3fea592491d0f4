#include "platform/text/paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(Paths, ResolvesWithoutRegardToCase)
{
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    fs::create_directories(root / "12345678.EMP" / "2008");
    std::ofstream(root / "12345678.EMP" / "TESORER.CFG") << "x";

    EXPECT_EQ(text::resolvePath(root / "12345678.emp" / "tesorer.cfg"), root / "12345678.EMP" / "TESORER.CFG");
    EXPECT_EQ(text::resolvePath(root / "12345678.emp" / "2008"), root / "12345678.EMP" / "2008");
    EXPECT_TRUE(text::pathExists(root / "12345678.Emp" / "Tesorer.cfg"));
    EXPECT_FALSE(text::pathExists(root / "12345678.EMP" / "tesorer.mdb"));
    // A name that does not exist keeps its spelling, in the folder that does.
    EXPECT_EQ(text::resolvePath(root / "12345678.emp" / "nou.cfg"), root / "12345678.EMP" / "nou.cfg");
    EXPECT_EQ(text::resolvePath(root / "no" / "NOU.cfg"), root / "no" / "NOU.cfg");
}
