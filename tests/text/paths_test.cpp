#include "platform/text/paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include <sys/stat.h>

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
    EXPECT_EQ(
        text::resolvePath(root / "12345678.emp" / "2008" / "nou.mdb"), root / "12345678.EMP" / "2008" / "nou.mdb");
    // Relative to the working folder, and from the root.
    const fs::path cwd = fs::current_path();
    fs::current_path(root);
    EXPECT_EQ(text::resolvePath("12345678.emp/tesorer.cfg"), fs::path("12345678.EMP/TESORER.CFG"));
    EXPECT_EQ(text::resolvePath("12345678.emp/nou.cfg"), fs::path("12345678.EMP/nou.cfg"));
    fs::current_path(cwd);
    EXPECT_EQ(text::resolvePath("/no such folder/x"), fs::path("/no such folder/x"));
}

// Names with accents, told apart from one another but not by case.
TEST(Paths, ResolvesAccentedNamesWithoutRegardToCase)
{
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    fs::create_directories(root / "Ferretería Peña");
    fs::create_directories(root / "Ferreteria Pena");
    EXPECT_EQ(text::resolvePath(root / "FERRETERÍA PEÑA"), root / "Ferretería Peña");
    EXPECT_EQ(text::resolvePath(root / "ferreteria pena"), root / "Ferreteria Pena");
    EXPECT_FALSE(text::pathExists(root / "Ferretería Pena"));
}

// A sign's bytes: a plain file within the size, a link only where followed;
// a larger file, a folder, a pipe (never waited on) or nothing give none.
TEST(Paths, ASmallFilesBytesAreReadOnlyFromAPlainFileWithinItsSize)
{
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    std::ofstream(root / "signo") << "Velmora";
    std::ofstream(root / "grande") << std::string(300, 'x');
    std::ofstream(root / "justo") << std::string(256, 'x');
    std::ofstream(root / "vacio");
    fs::create_symlink(root / "signo", root / "enlace");
    fs::create_directory(root / "carpeta");
    ASSERT_EQ(::mkfifo((root / "tubo").c_str(), 0600), 0);
    const struct {
        const char *name;
        bool followLink;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"signo", false, QByteArray("Velmora")},
        {"enlace", true, QByteArray("Velmora")},
        {"enlace", false, std::nullopt},
        {"grande", true, std::nullopt},
        {"justo", true, QByteArray(256, 'x')},
        {"vacio", true, QByteArray()},
        {"carpeta", true, std::nullopt},
        {"tubo", true, std::nullopt},
        {"nada", true, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::smallFileBytes(root / c.name, 256, c.followLink), c.bytes) << c.name << " " << c.followLink;
}
