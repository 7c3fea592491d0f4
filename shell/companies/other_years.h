// The company's fiscal years other than the open one, earlier and later. The
// draft list spans every year, so any year may have collected or paid an
// invoice of any other: its movement is in that year's tesorer.mdb, with the
// invoice's year. OtherYears reads those files. A step whose decision rests
// on them takes them in its own transaction, at the same moment as its own
// files (dao::Transaction's alsoRead, connections()): no program of another
// year then commits a collection between the check and the write, and the
// step never holds its own files while it waits for another year's.
//
// A step that writes and reads them must also be the writer of cartera.mdb,
// as every step on an invoice's collections is: two such steps then never
// begin together, and never wait on each other's reads when they commit.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "shell/companies/invoice_takings.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/rows_digest.h"
#include "store/store_context.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace store {
struct TreasuryHeader;
}

namespace shell {

class YearCurrencies;

// Other programs made, deleted or changed other years each time a step began.
inline constexpr int YearsKeptChanging = 9928;
// How often a step is begun again for other years made or deleted meanwhile.
inline constexpr int kOtherYearsAttempts = 8;

// Refuses a step (SaveRefused, YearAwayForStep) for year, away: what it
// holds cannot be read.
[[noreturn]] void refuseForYearAway(const std::filesystem::path &companyDir, const QString &year);

class OtherYears {
public:
    // Opens the tesorer.mdb of every other listed year in place (several
    // connections when they are more than one connection holds), from one
    // look at the years (lookAtYears()); reads nothing yet. A year deleted
    // while this looks is left out. Throws dao::Error.
    //
    // A step on the invoices of one year (concerning, its own) reads only the
    // years the company's record names as holding movements of that year's
    // invoices (store/movement_holders.h), with that year itself; it must
    // call confirm() inside its transaction before it reads them. Without a
    // record, every year is read.
    //
    // look: the step's look at the years before its transaction, which this
    // looks at the years on where it must (and adds to); none, a look of its own.
    OtherYears(const store::YearContext &ctx, const QString &Exercici, const QString &concerning = {},
        YearsInPlace *look = nullptr);
    ~OtherYears();
    OtherYears(const OtherYears &) = delete;
    OtherYears &operator=(const OtherYears &) = delete;

    // What a step's transaction reads at the same moment as its own files.
    // Throws SaveRefused (YearAwayForStep), and the step writes nothing,
    // while a listed year's folder is missing (yearsMissing()) as this
    // found it: what it collected or paid cannot be read. So too, at its
    // first read inside the transaction, where a look then finds one
    // missing; the files kept from an earlier step are taken without a look
    // of their own, and that one alone tells.
    std::vector<dao::Database *> connections();
    // The same for a read that writes nothing (a reopening): what it shows of
    // a year away is what is within reach, and its save is refused.
    std::vector<dao::Database *> toRead();
    // The company's folder.
    const std::filesystem::path &companyDir() const;
    // Whether this reads every listed year, not only those the record names.
    bool readsEveryYear() const;
    // Whether this holds year's treasury, to read it in the step's transaction.
    bool holdsTreasuryOf(const QString &year) const;
    // The years this would read that are away, as the step's look inside its
    // transaction finds them: what they hold is not within reach.
    const std::vector<QString> &awayInStep();
    // The same as the look this was made on found them, before the step's
    // transaction: none where it took the files kept from an earlier step,
    // without a look of its own.
    const std::vector<QString> &awayAsMade() const { return m_away; }
    // The look this was made on (the one given, or its own), for the step's
    // other questions before its transaction.
    YearsInPlace &look();
    // The step's look at the years inside its transaction, taken by the step
    // for its own questions: this one's first read in the transaction checks
    // the years it reads on it (checkLook()) rather than on a look of its
    // own. now lives until the step's transaction ends.
    void lookInStep(YearsInPlace &now);
    // Inside the step's transaction, which holds dbs's cartera.mdb: the record
    // read there names no year this does not read, or the step is begun again
    // (Changed, caught by withOtherYears). Nothing to confirm for a step that
    // reads every year.
    void confirm(store::YearDatabases &dbs);
    // A year holds movements of the step's invoices that it was not reading.
    struct Changed : std::runtime_error {
        Changed();
    };

    // Whether e is a file of another year gone since this was made (that
    // year deleted meanwhile): the step, which wrote nothing, may be tried
    // again with the years as they are now (whose files are then opened afresh).
    bool lost(const dao::Error &e);
    // A step begun again as often as it may: throws SaveRefused,
    // YearAwayForStep where a year this reads is away now (why a file it
    // held went, as the user is told it), else YearsKeptChanging.
    [[noreturn]] void refuseAfterAttempts();

    // The invoice's (side, its year, party and number) movements in the
    // other years, read once for each invoice asked: on the number's index,
    // one look-up a year.
    struct Movements {
        struct Year {
            QString year;
            QByteArray rows; // the digest of its movements of the invoice
            qint32 entidad = 0; // the account of its first one
        };
        std::vector<Year> years; // only the years that hold any, earliest first
        // What they collected (an issued invoice) or paid (a received one),
        // returns taken off, in the invoice year's currency, each movement
        // as YearCurrencies::ofInvoice() counts it.
        text::Currency settled;
        // Each of them as the count replays it (invoice_takings.h).
        std::vector<Taking> takings;
    };
    const Movements &movements(store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

    // What the other years collected or paid of the invoices of year, each
    // invoice once for each year that settled any of it: one read of each
    // year's movements, for a step over every invoice of a year at once.
    struct Settled {
        store::InvoiceSide side;
        qint32 party = 0, number = 0;
        QString heldBy; // the year whose treasury holds the movements
        text::Currency amount; // in heldBy's currency, as its treasury holds them
        // The same in year's currency, each movement as
        // YearCurrencies::ofInvoice() counts it, and how many were counted
        // converted without a recorded figure.
        text::Currency counted;
        qint64 converted = 0;
    };
    std::vector<Settled> settledOfYear(const QString &year);

    // The first other year, earliest first, with a movement of the invoice;
    // empty when none.
    QString settling(store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

    // The first movement of the invoice in another year, earliest year first.
    struct Movement {
        QString year; // the year whose treasury holds it
        qint32 entidad = 0;
    };
    std::optional<Movement> firstMovement(store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

    // The invoices of year (side, party and number) that each year read
    // holds movements of, once a year: on the index of the year and the
    // number, the year's stretch of each file alone.
    struct HeldInvoice {
        store::InvoiceSide side;
        qint32 party = 0, number = 0;
        QString heldBy;
    };
    std::vector<HeldInvoice> invoicesOfYear(const QString &year);

    // The highest number of year's invoices on side that the years read hold
    // movements of (0: none), and whether they hold one of number: one look
    // a year on the year's and number's index. A year folder put back from an
    // older copy holds fewer invoices than other years' movements name.
    qint32 highestNumber(store::InvoiceSide side, const QString &year);
    bool holdsNumber(store::InvoiceSide side, const QString &year, qint32 number);

    // The years holding movements of the invoice, each with its rows, into
    // digest: a year made or deleted that holds none changes nothing.
    void addMovements(
        store::RowsDigest &digest, store::InvoiceSide side, const QString &year, qint32 party, qint32 number);

    struct File {
        QString year;
        QString table; // movimientos as its connection names it
        std::size_t connection = 0;
        bool withYear = true; // false: an older layout, every movement its own year's
    };
    // The connections and what they hold; a program keeps them between its
    // steps (opening a file costs far more than a step's look-up in it).
    struct Files;

private:
    // Whether a step's transaction (or none to read) has the files already.
    bool inStep() const;
    // A look at the years taken inside the step's transaction (or a read of
    // its own), under its locks: they are the years it reads, in place, or
    // the step is refused naming the one away (once connections() was
    // asked for) or begun again (Changed). Once a step, at every read of
    // its own.
    void checkLook(YearsInPlace &now);
    void lookOnce(bool ownRead);
    // A read of the invoices of year: refused where this does not read every year holding them.
    void reads(const QString &year) const;
    void beginOwnRead(std::optional<dao::ReadTransaction> &read, std::vector<dao::Database *> files);
    // each(file, its connection) for every file read that can hold movements
    // of year's invoices (an older treasury holds its own year's alone), in a
    // read of its own where the step has none; each returns false to stop.
    void eachHolderOf(const QString &year, const std::function<bool(const File &, dao::Database &)> &each);
    // Each year's currency, read once a step where a count needs it.
    YearCurrencies &currencies();

    std::unique_ptr<Files> m_files;
    std::vector<QString> m_away; // as the first look found them
    std::vector<QString> m_awayInStep; // as the look inside the step's transaction found them
    bool m_refusesAway = false;
    bool m_unread = false; // a file went as it was read: not every year's is known
    bool m_lookedInStep = false;
    bool m_lost = false;
    bool m_confirmed = false;
    using Key = std::tuple<store::InvoiceSide, QString, qint32, qint32>;
    std::optional<Key> m_key;
    Movements m_read;
    std::unique_ptr<YearCurrencies> m_currencies;
    std::unique_ptr<YearsInPlace> m_ownLook;
    YearsInPlace *m_look = nullptr;
    YearsInPlace *m_stepLook = nullptr; // lookInStep()'s, until its first read
};

// The company's record of which years hold movements of which years'
// invoices (store/movement_holders.h), checked at an opening against every
// listed year's treasury in place (as look, the opening's, finds them): each
// one whose stamp (as headers, the opening's look at them, found it) is not
// the one the record last read is read again
// and its invoice years noted, as the writer of cartera.mdb. Where
// cartera.mdb has no record, or one put there from another file, every
// listed year is read, at one moment; not while a listed year is away: a
// later opening makes it. A year away keeps what the record says of it
// until it is back. invoiceMarks: the marks of the other years' invoice
// files as the opening found them while it took its backup
// (store::invoiceMarksOfYears()); a year it does not name is looked at here.
store::Failures recordMovementHolders(const store::YearContext &ctx, const std::vector<store::TreasuryHeader> &headers,
    YearsInPlace &look, const store::YearsMarks *invoiceMarks = nullptr);
// The same, looking at the headers and the years itself.
store::Failures recordMovementHolders(const store::YearContext &ctx);

// Lets go the other years' files this program keeps open between its
// steps for the company in companyDir (the company closed).
void letOtherYearsGo(const std::filesystem::path &companyDir);

// A year folder listed again as it is, after it was lost to the list: what
// its treasury holds of other years' invoices noted in the record before
// it is listed. Throws dao::Error (and the year is not listed).
void noteHoldersOfYear(const std::filesystem::path &companyDir, const QString &year);

// Runs step(others) with a fresh OtherYears of the open year Exercici, again
// when another year was deleted while it ran (the step, refused at its
// beginning, wrote nothing), so that no unrelated year's deletion fails it;
// for a step on the invoices of concerning alone (see OtherYears()), again
// too when another program collected them meanwhile from a year not read.
// first: the step's look at the years, for its first beginning; one begun
// again looks afresh.
template <class Step>
auto withOtherYearsOf(const store::YearContext &ctx, const QString &Exercici, const QString &concerning, Step step,
    YearsInPlace *first = nullptr)
{
    for (int attempt = 1;; ++attempt) {
        OtherYears others(ctx, Exercici, concerning, attempt == 1 ? first : nullptr);
        try {
            return step(others);
        } catch (const dao::Error &e) {
            if (!others.lost(e))
                throw;
            if (attempt >= kOtherYearsAttempts)
                others.refuseAfterAttempts();
        } catch (const OtherYears::Changed &) {
            if (attempt >= kOtherYearsAttempts)
                others.refuseAfterAttempts();
        }
    }
}

template <class Step> auto withOtherYears(const store::YearContext &ctx, const QString &Exercici, Step step)
{
    return withOtherYearsOf(ctx, Exercici, QString(), step);
}

// The same for a step that needs the other years only when needed; step
// takes an OtherYears *, null when not needed.
template <class Step>
auto withOtherYearsIf(bool needed, const store::YearContext &ctx, const QString &Exercici, Step step,
    const QString &concerning = {}, YearsInPlace *first = nullptr)
{
    if (!needed)
        return step(static_cast<OtherYears *>(nullptr));
    return withOtherYearsOf(
        ctx, Exercici, concerning, [&](OtherYears &others) { return step(&others); }, first);
}

// What a step's transaction reads with its own files: others' connections, or none.
inline std::vector<dao::Database *> readAlong(OtherYears *others)
{
    return others ? others->connections() : std::vector<dao::Database *> {};
}

// The same for a step that only takes what they hold within reach (a new
// invoice's number): a year away is not waited for.
inline std::vector<dao::Database *> readWithinReach(OtherYears *others)
{
    return others ? others->toRead() : std::vector<dao::Database *> {};
}

// OtherYears::confirm() where there are others.
inline void confirmAlong(OtherYears *others, store::YearDatabases &dbs)
{
    if (others)
        others->confirm(dbs);
}

// The year a step on files reads the other years for: Exercici, the open
// year's invoices alone, where files hold cartera.mdb (see OtherYears());
// otherwise none, and every year is read.
inline QString concerningWith(const std::vector<store::DbFile> &files, const QString &Exercici)
{
    return std::find(files.begin(), files.end(), store::DbFile::cartera) != files.end() ? Exercici : QString();
}

} // namespace shell
