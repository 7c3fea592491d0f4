/*
 * Checks a folder listing against a real temporary folder holding a file, a folder and links to
 * both, then against a folder that is not there. Entries are matched by name with their kind and
 * link flag, so the order of the listing does not matter.
 */
#include "platform/text/folder_entries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace fs = std::filesystem;
using text::FolderEntry;

namespace {

std::map<std::string, std::pair<FolderEntry::Kind, bool>> kindsIn(const fs::path &folder)
{
    std::map<std::string, std::pair<FolderEntry::Kind, bool>> out;
    // Keyed by name, since a folder is listed in no fixed order; an unexpected extra name still
    // makes the maps differ.
    for (const FolderEntry &e : text::folderEntries(folder))
        out[e.name] = {e.kind, e.link};
    return out;
}

} // namespace

// Each name with what it leads to, a link followed and told as a link; the
// listing's own "." and ".." are none of the folder's names.
TEST(FolderEntries, EachNameWithWhatItLeadsTo)
{
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    fs::create_directories(root / "2008");
    std::ofstream(root / "2008.DAT") << "x";
    std::ofstream(root / "Núñez.cfg") << "x";
    fs::create_symlink(root / "2008.DAT", root / "settings-link");
    fs::create_symlink(root / "2008", root / "folder-link");
    // The target is never made, so there is nothing to follow: the kind is Other while the link
    // flag stays true.
    fs::create_symlink(root / "gone", root / "dangling");

    using K = FolderEntry::Kind;
    const std::map<std::string, std::pair<K, bool>> expected {
        {"2008", {K::Folder, false}},
        {"2008.DAT", {K::File, false}},
        {"Núñez.cfg", {K::File, false}},
        {"settings-link", {K::File, true}},
        {"folder-link", {K::Folder, true}},
        {"dangling", {K::Other, true}},
    };
    EXPECT_EQ(kindsIn(root), expected);
    EXPECT_EQ(text::joined(root, "2008.DAT"), (root / "2008.DAT").native());
}

TEST(FolderEntries, AFolderThatCannotBeReadIsToldSo)
{
    QTemporaryDir tmp;
    const fs::path missing = fs::path(tmp.path().toStdString()) / "away";
    std::error_code ec;
    EXPECT_TRUE(text::folderEntries(missing, ec).empty());
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_THROW(text::folderEntries(missing), fs::filesystem_error);
    // Opening a missing folder does not throw here; the failure shows only through valid().
    const text::OpenFolder open(missing);
    EXPECT_FALSE(open.valid());
}
