// A year's treasury and invoice files known by what they hold. A copy put
// back by hand may take the old file's place, inode, size and times; what it
// cannot take is the mark the file last written by the program carries.
//
// Every commit that writes one of them (tesorer.mdb, FrasOUT.mdb, FrasIN.mdb
// of a year folder) while it writes the company's cartera.mdb draws a fresh
// mark, sets it in the file's header (SQLite's application_id) and keeps it
// in the company's record, in that same commit (markWrittenFiles(), run
// before every commit). A file whose mark is not the one the record keeps is
// not the file the program last wrote: an older copy, a copy from another
// installation, a file copied over in place or into a fresh file that took
// an old inode, one file alone. A step that writes one of them without the
// company's portfolio leaves its mark as it was: what it wrote concerns no
// other file of the company.
//
// A file's mark is read from its header alone (dao::headerOf()), so an
// opening looks at every year's files without opening them as databases
// (through files kept open between openings, dao::headerKept()), each under
// the name the program makes, and the folder listed (once) only where a
// file is not there under that name.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/folder_entries.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace store {

// The record's table in cartera.mdb: (Ejercicio, the year; Archivo, the
// file's name as the program makes it; Marca, the mark it last wrote).
inline constexpr QStringView kMarksTable = u"ejercicios_marcas";

// The files of a year that carry a mark, named as the program makes them.
inline constexpr std::array<const char *, 3> kMarkedFiles {"tesorer.mdb", "FrasOUT.mdb", "FrasIN.mdb"};

// The marks of a year's files: by the file's name as the program makes it;
// 0 for a file that carries none (made by an older build, never written since).
using FileMarks = std::map<QString, std::uint32_t>;

// Whether a folder's name is a year's (four digits).
bool yearFolderName(const QString &name);
// The year by years from year, written as its folder is named (four digits).
QString yearFrom(const QString &year, int by);
// The file of the connection that is the cartera.mdb of the company in
// companyDir, written by it: its schema, where it is one.
std::optional<QString> recordOf(
    const std::vector<dao::Database::FileOfConnection> &files, const std::filesystem::path &companyDir);

// Makes the record's table of marks in schema's cartera.mdb, where missing.
void createMarks(dao::Database &db, const QString &schema);

// The marks the record in schema keeps, by year; nullopt where it keeps none
// (a record of an older build).
std::optional<std::map<QString, FileMarks>> marksKept(dao::Database &db, const QString &schema);
// The same for the years of among alone.
std::optional<std::map<QString, FileMarks>> marksKept(
    dao::Database &db, const QString &schema, const std::vector<QString> &among);

// The same of one of the marked files (as the program names it) alone, by year.
std::optional<std::map<QString, std::uint32_t>> marksKeptOf(
    dao::Database &db, const QString &schema, const QString &file);

// Keeps mark as what the record knows of year's file.
void keepMark(dao::Database &db, const QString &schema, const QString &year, const QString &file, std::uint32_t mark);

// A year deleted or let go: the record forgets its marks.
void forgetMarks(dao::Database &db, const QString &schema, const QString &year);

// The marks of the year folder's files as their headers hold them now, a
// file missing or no database left out. A file not there under the name
// the program makes is the one the folder spells otherwise
// (text::resolvePath()).
FileMarks marksIn(const std::filesystem::path &yearDir);
// The same for the folder of year in the company's folder, held open: each
// file looked up from it. The marks of known (a header read already, as
// the opening reads every treasury's) are taken as they are.
FileMarks marksIn(const text::OpenFolder &companyDir, const QString &year, const FileMarks &known = {});

// The mark of db's file schema as db's transaction reads it: where the
// program holds a file in a transaction, a look at its header (which opens
// and closes the file) would let the transaction's lock on it go.
std::uint32_t markOf(dao::Database &db, const QString &schema);

// The marks of the invoice files of every year folder of the company's but
// except's, by year, each as marksIn() finds them: an opening looks at them
// while it takes its backup, which opens none of them, and at each
// treasury's mark in the header it reads of it anyway
// (store::treasuryHeaders()).
using YearsMarks = std::map<QString, FileMarks>;
YearsMarks invoiceMarksOfYears(const std::filesystem::path &companyDir, const QString &except);

// Whether the files found are other than those the record knows (kept): a
// file whose mark is not the kept one, a file without a mark where one is
// kept included. nullopt where the record keeps no mark of any of them,
// which then tells nothing.
std::optional<bool> otherThanKept(const FileMarks &kept, const FileMarks &found);

// A fresh mark, never 0.
std::uint32_t freshMark();

// Before a commit on db: each year's marked file the transaction wrote gets
// a fresh mark, kept by the record of its company where db writes that
// company's cartera.mdb and it keeps the table.
void markWrittenFiles(dao::Database &db);

// Has every commit of the program run markWrittenFiles(), then
// noteWrittenCloses() (store/closes_moved.h); taken again freely.
void keepFileMarks();

// A year being made in folder (aside, not yet in its place): its marked
// files get fresh marks, then the record of the company in companyDir keeps
// them as year's, where it keeps the table, with what alsoKeep reads or
// writes of the new year in that same commit (db's main the record).
// Returns what the record kept of the year before (for a creation that
// gives up to keep again); nullopt where the company has no record.
std::optional<FileMarks> markNewYear(const std::filesystem::path &companyDir, const QString &year,
    const std::filesystem::path &folder, const std::function<void(dao::Database &db)> &alsoKeep = {});

} // namespace store
