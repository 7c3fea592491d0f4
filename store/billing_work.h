// The billing lines a program is typing, its own until they are saved: each
// running program keeps them in a work file of its own (one a company, a
// table detalle_temp laid out as fact.mdb's), so two programs on one company
// never see, clear or save each other's lines. fact.mdb keeps its own
// detalle_temp for the files and programs that have it; this program leaves
// it alone. A program's work files go when it closes; those of a program that
// died are swept by the next program that starts typing lines (or opens the
// sales window, which empties its lines).
#pragma once

#include "platform/dao/database.h"
#include "store/store_context.h"

#include <filesystem>
#include <optional>

namespace store {

// This program's work table for the company of ctx (or of its billing file
// factFile), a connection on the work file, made with an empty table on first
// use. Throws dao::Error when fact.mdb is missing (the company has no billing
// documents to type) or the work file cannot be made.
dao::Database openBillingWork(const YearContext &ctx);
dao::Database openBillingWork(const std::filesystem::path &factFile);
// The work file of the company whose billing file is factFile, when this
// program has typed lines there; nothing otherwise (no lines).
std::optional<std::filesystem::path> billingWorkFile(const std::filesystem::path &factFile);

// The rows of lines (its columns named as the work table's) put into this
// program's work table in place of what it held, in their order, with new
// Ids: all or none. Returns how many.
int replaceBillingWork(const std::filesystem::path &factFile, dao::Statement &lines);

// Runs to once for each row from gives, bound with the row's fields exactly
// as stored and then trailing. Returns how many rows.
int copyRows(dao::Statement &from, dao::Statement &to, const dao::Params &trailing = {});

// This program's work files removed; runs by itself when the program exits.
void closeBillingWork();
// The folder of every program's work files.
std::filesystem::path billingWorkFolder();

} // namespace store
