/*
 * Confirms that a party's number is still in the open year's register, through one read-only
 * connection kept for the process. A save gets that connection from readerFor(), adds it to its
 * transaction with withRegister(), calls confirmParty() for its parties and then
 * registerConfirmed(), before it writes. partyInRegister() stays apart from this and opens a
 * connection of its own. Both ways end in the same single-row look-up and the same refusal text.
 */
#include "shell/companies/named_party.h"

#include "platform/strings/strings.h"
#include "store/year_databases.h"

#include <memory>

#include <unistd.h>

namespace shell {

using store::DbFile;

namespace {

struct KeptRegister {
    pid_t pid = 0; // the program that opened it
    std::filesystem::path file;
    std::unique_ptr<dao::Database> db;
};

KeptRegister &kept()
{
    static KeptRegister k;
    return k;
}

// Whether the register of db's schema has the party, on its key's own index: one look-up.
bool registerHas(dao::Database &db, const QString &schema, PartyKind kind, qint32 number)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM %1.%2 WHERE %3 = ?")
                          .arg(dao::sqlName(schema), registerTable(kind), registerKey(kind)),
                  {number})
                .isNull();
}

} // namespace

// The reference holds until letRegisterGo() or a call that has to open the register again; callers
// must not keep it beyond that.
dao::Database &registerReader(const store::YearContext &ctx)
{
    KeptRegister &k = kept();
    const std::filesystem::path file = store::dbFilePath(ctx, DbFile::gest);
    // A child process's copy of its parent's connection: neither used nor closed.
    if (k.db && k.pid != ::getpid())
        (void)k.db.release();
    if (!k.db || k.file != file || k.db->moved()) {
        // The old connection closes first, and file and pid are set only after a successful open:
        // if open throws, db stays null and the next call tries again.
        k.db.reset();
        k.db = std::make_unique<dao::Database>(dao::Database::open(file, dao::OpenMode::ReadOnly));
        k.file = file;
        k.pid = ::getpid();
    }
    return *k.db;
}

dao::Database *readerFor(const store::YearContext &ctx, qint32 number)
{
    return number != 0 ? &registerReader(ctx) : nullptr;
}

std::vector<dao::Database *> withRegister(std::vector<dao::Database *> along, dao::Database *reader)
{
    if (reader)
        along.push_back(reader);
    return along;
}

void letRegisterGo()
{
    KeptRegister &k = kept();
    if (k.pid != ::getpid())
        (void)k.db.release();
    // Closes the connection this process opened; a parent's was released above, so the assignment
    // finds nothing to close.
    k = KeptRegister {};
}

bool registerHas(store::YearDatabases &dbs, PartyKind kind, qint32 number)
{
    return registerHas(dbs.db(), dbs.schema(DbFile::gest), kind, number);
}

void confirmParty(dao::Database *reader, PartyKind kind, qint32 number, const QString &name)
{
    // Zero is tested first because readerFor() gives a null reader for it. The register is "main"
    // here, being the file the reader itself opened.
    if (number == 0 || registerHas(*reader, QStringLiteral("main"), kind, number))
        return;
    throw PartyGone(kind, name, number);
}

void registerConfirmed(dao::Database *reader)
{
    // Ends the reader's part of the transaction; it has only read, so the rollback loses nothing.
    if (reader && reader->inTransaction())
        reader->rollback();
}

QString partyGoneText(PartyKind kind, const QString &name, qint32 number)
{
    // Clients take text 1445, suppliers 1446.
    return strings::str(PartyGoneFromRegister + (kind == PartyKind::Client ? 0 : 1)).arg(name, QString::number(number));
}

PartyGone::PartyGone(PartyKind ofKind, const QString &named, qint32 numbered)
    : SaveRefused(partyGoneText(ofKind, named, numbered))
    , kind(ofKind)
    , name(named)
    , number(numbered)
{
}

bool partyInRegister(const store::YearContext &ctx, PartyKind kind, qint32 number)
{
    // Read alone, as its own reader: no writer's lock on the register.
    dao::Database db = dao::Database::open(store::dbFilePath(ctx, DbFile::gest), dao::OpenMode::ReadOnly);
    return registerHas(db, QStringLiteral("main"), kind, number);
}

CheckOutcome partyGoneOutcome(PartyKind kind, const QString &name, qint32 number)
{
    CheckOutcome out = CheckOutcome::refuse(
        EntryField::Party, {Notice {partyGoneText(kind, name, number), NoticeKind::Information}});
    out.refillParties = true;
    return out;
}

} // namespace shell
