#include "platform/text/kept_by_content.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void write(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the file's times back to what they were: a copy that keeps them.
void keepTimes(const fs::path &file, const struct stat &was)
{
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A kept file's reads, counting each parse and each read afresh.
class KeptByContentTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    text::KeptByContent<std::string> kept;
    int parsed = 0, afresh = 0;

    fs::path at(const char *name) const { return fs::path(tmp.path().toStdString()) / name; }
    // The file's text as read.
    std::string read(const fs::path &file)
    {
        return text::readKept(
            kept, file.native(),
            [&](const QByteArray &bytes) {
                ++parsed;
                if (bytes.startsWith("roto"))
                    throw std::runtime_error("damaged");
                return bytes.toStdString();
            },
            [&] {
                ++afresh;
                return std::string("(afresh)");
            });
    }
};

} // namespace

// What the file holds decides alone: rewritten with other bytes of the same
// size under the same times, it is parsed again; rewritten with the same
// bytes, it is not. Nothing readable under the name is read afresh each time.
TEST_F(KeptByContentTest, WhatTheFileHoldsDecidesWhetherItIsParsedAgain)
{
    const fs::path file = at("exercici.LST");
    write(file, "\"2008\",\"Euros\"\n");
    struct stat was { };
    ASSERT_EQ(::stat(file.c_str(), &was), 0);
    EXPECT_EQ(read(file), "\"2008\",\"Euros\"\n");
    EXPECT_EQ(read(file), "\"2008\",\"Euros\"\n");
    EXPECT_EQ(parsed, 1);

    // Núria's copy: another year, the same size, its times as they were.
    write(file, "\"2009\",\"Ptes.\"\n");
    keepTimes(file, was);
    EXPECT_EQ(read(file), "\"2009\",\"Ptes.\"\n");
    EXPECT_EQ(parsed, 2);

    // Written again with what it held: nothing to parse.
    write(file, "\"2009\",\"Ptes.\"\n");
    EXPECT_EQ(read(file), "\"2009\",\"Ptes.\"\n");
    EXPECT_EQ(parsed, 2);

    // Gone, then back with what it held before: read afresh, then parsed.
    fs::remove(file);
    EXPECT_EQ(read(file), "(afresh)");
    write(file, "\"2009\",\"Ptes.\"\n");
    EXPECT_EQ(read(file), "\"2009\",\"Ptes.\"\n");
    EXPECT_EQ(parsed, 3);

    // Too large to keep: read afresh every time.
    write(file, std::string(text::kMostKeptBytes + 1, 'x'));
    EXPECT_EQ(read(file), "(afresh)");
    EXPECT_EQ(read(file), "(afresh)");
    EXPECT_EQ(afresh, 3);
}

// Bytes that cannot be parsed keep nothing: the error comes at every read;
// the bytes kept before are taken again once the file holds them again.
TEST_F(KeptByContentTest, AFileThatCannotBeParsedKeepsNothing)
{
    const fs::path file = at("tesorer.cfg");
    write(file, "#TRUE#\n");
    EXPECT_EQ(read(file), "#TRUE#\n");
    write(file, "roto\n");
    EXPECT_THROW(read(file), std::runtime_error);
    EXPECT_THROW(read(file), std::runtime_error);
    write(file, "#TRUE#\n");
    EXPECT_EQ(read(file), "#TRUE#\n");
    EXPECT_EQ(parsed, 3);
}
