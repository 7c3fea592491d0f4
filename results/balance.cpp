/*
 * Works out the balance of a year in memory first and stores it afterwards. balanceLines opens the
 * year's databases under one read transaction and has a BalanceReader query them; each sum becomes
 * a BalanceLine through balanceLine, which picks the column by the sign. Calcula_Saldos waits for
 * that list, then drops and refills table saldos in a transaction of its own and takes the totals
 * from the rows just written. Rounding goes through shownAmount, so it follows the currency text
 * of the context. Where an amount is rounded, before or after adding, differs from source to
 * source and changes the result.
 */
#include "results/balance.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"
#include "store/year_databases.h"

#include <map>

namespace results {

namespace fs = std::filesystem;

namespace {

// Captions of the fixed lines.
constexpr int kReceivables = 6952, kPayables = 6953, kTreasury = 6954, kPurchases = 6955, kServices = 6956,
              kTaxes = 6957, kPersonnel = 6958, kAmortisation = 6959, kSales = 6960, kInputVat = 6961,
              kOutputVat = 6962, kWithholdings = 6964, kInvestments = 6984, kDisbursements = 6988;

// Sums of the current row added up, each Null as 0: a field added to the
// table later is Null in the rows from before, and sums to Null on its own.
Currency sumOf(const dao::Recordset &rs, std::initializer_list<const char *> names)
{
    // Counts on a default Currency being zero, as the comparisons with Currency() further down do.
    Currency total;
    for (const char *name : names)
        total += rs.field(QString::fromLatin1(name)).toCurrency();
    return total;
}

// One book's sums: the invoices' totals, VAT, surcharge and withholding.
struct BookSums {
    // The order matters: received() and issued() fill these fields by position, so moving one here
    // would give it another's sum.
    Currency tot, vat, surcharge, withholding;
    BookSums &operator+=(const BookSums &o)
    {
        tot += o.tot;
        vat += o.vat;
        surcharge += o.surcharge;
        withholding += o.withholding;
        return *this;
    }
    // What the invoices come to before VAT and surcharge, withholding added back.
    Currency net() const { return tot - vat - surcharge + withholding; }
};

} // namespace

Currency shownAmount(Currency value, const QString &Moneda)
{
    // The unit is matched by its exact text, and any other Moneda, an empty one included, gets two
    // decimals. So 1234.5 becomes 1235 in "Ptes.", while -2.345 becomes -2.35 elsewhere.
    return value.round(Moneda == QLatin1String("Ptes.") ? 0 : 2, text::Rounding::HalfAwayFromZero);
}

QString amountText(Currency value, const QString &Moneda)
{
    // Makes the same test as shownAmount, so that text and rounded amount agree on the decimals.
    // The value goes to the formatter as it comes, without passing through shownAmount.
    return Moneda == QLatin1String("Ptes.") ? value.formatWhole() : value.formatAmount();
}

BalanceLine balanceLine(qint32 Cuenta, const QString &Descripcion, Currency value, Side own)
{
    BalanceLine line {Cuenta, Descripcion, {}, {}};
    // Zero has to leave here, because the test below takes whatever is not positive for negative.
    // The line still goes out, with its account and caption and both amounts zero.
    if (own == Side::None || value.isZero())
        return line;
    // True when own side and sign agree. With own H and value -50 both comparisons are false,
    // hence equal, so debit is true and SaldoD gets 50; with own H and value 50 they differ and
    // SaldoH gets it.
    const bool debit = (own == Side::D) == (value > Currency());
    (debit ? line.SaldoD : line.SaldoH) = value > Currency() ? value : -value;
    return line;
}

namespace {

// The received invoices' sums by expense group, and of the whole book.
struct ReceivedSums {
    // Keyed by Grup. Invoices whose Grup is Null are missing here and counted in all, so the
    // groups may add up to less than the book.
    std::map<qint64, BookSums> byGroup;
    BookSums all;
};

// The reading of the year's sources into balance lines, each amount as shown.
class BalanceReader {
public:
    // Keeps references to the context and the open databases, so both must outlive the reader;
    // balanceLines holds them for the whole reading.
    BalanceReader(const BalanceContext &ctx, store::YearDatabases &files)
        : m_ctx(ctx)
        , m_files(files)
        , m_db(files.db())
    {
    }

    // A context without a caption source is allowed: the captions are then empty, and the amounts
    // are not affected.
    QString str(int n) const { return m_ctx.year.str ? m_ctx.year.str(n) : QString(); }
    Currency shown(Currency v) const { return shownAmount(v, m_ctx.Moneda); }
    QString table(store::DbFile file, const char *name) const { return m_files.table(file, QString::fromLatin1(name)); }
    // A read of one source: its failure names that file, whichever the connection's main file is.
    dao::Recordset query(store::DbFile file, const QString &sql) const
    {
        try {
            return m_db.openRecordset(sql);
        } catch (const dao::Error &e) {
            throw named(file, e);
        }
    }
    dao::Value scalar(store::DbFile file, const QString &sql, const dao::Params &params = {}) const
    {
        try {
            return m_db.scalar(sql, params);
        } catch (const dao::Error &e) {
            throw named(file, e);
        }
    }
    dao::Error named(store::DbFile file, const dao::Error &e) const
    {
        // Keeps the statement, message and code of the failure and replaces just the file, since
        // one connection serves several databases and could name the wrong one.
        return dao::Error(store::dbFilePath(m_ctx.year, file), e.statement(), e.message(), e.code());
    }

    // Receivables and payables of every year still open in the portfolio;
    // the collected (paid) part is rounded on its own first.
    void addPortfolio(std::vector<BalanceLine> &out) const
    {
        // The argument is the name of a column, not a value. Rows where it is 0 or Null are left
        // out, as Null <> 0 is not true in SQL.
        const auto outstanding = [&](const QString &where) {
            dao::Recordset rs = query(store::DbFile::cartera,
                QStringLiteral("select sum(Total) as tot, sum(Pendiente) as Pend from %1 where %2 <> 0")
                    .arg(table(store::DbFile::cartera, "cartera"), where));
            // Rounding twice can differ from rounding once. In "Ptes.", tot 1000.50 and Pend
            // 400.25 give 1000.50 - 400 = 600.50, shown as 601, where a single rounding of 600.25
            // would give 600.
            return shown(rs[QStringLiteral("tot")].toCurrency() - shown(rs[QStringLiteral("Pend")].toCurrency()));
        };
        out.push_back(balanceLine(430, str(kReceivables), outstanding(QStringLiteral("cliente")), Side::D));
        out.push_back(balanceLine(400, str(kPayables), outstanding(QStringLiteral("proveedor")), Side::H));
    }

    // Cash and banks: opening balances and movements, not rounded.
    BalanceLine treasury() const
    {
        // With no rows the sum is Null, which reads as 0, so a year without entities still gets
        // its 570 line.
        const Currency opening = scalar(store::DbFile::tesorer,
            QStringLiteral("select sum(Saldo) from %1").arg(table(store::DbFile::tesorer, "entidades")))
                                     .toCurrency();
        dao::Recordset rs = query(store::DbFile::tesorer,
            QStringLiteral("select sum(D) as totalD, sum(H) as totalH from %1")
                .arg(table(store::DbFile::tesorer, "movimientos")));
        // An overdrawn treasury changes side: opening 100, totalD 50 and totalH 200 make -50,
        // which balanceLine writes as 50 in SaldoH.
        return balanceLine(570, str(kTreasury),
            opening + rs[QStringLiteral("totalD")].toCurrency() - rs[QStringLiteral("totalH")].toCurrency(), Side::D);
    }

    // Received invoices by expense group, in one pass over the book.
    ReceivedSums received() const
    {
        ReceivedSums out;
        dao::Recordset rs = query(store::DbFile::FrasIN,
            QStringLiteral("select Grup, sum(TOTAL) as tot, sum(Iva1) as iva1, sum(Iva2) as iva2, sum(Iva3) as iva3, "
                           "sum(Iva4) as iva4, sum(Retencio) as ret from %1 group by Grup")
                .arg(table(store::DbFile::FrasIN, "FrasIN")));
        for (; !rs.eof(); rs.moveNext()) {
            // The third place, the surcharge, stays zero because no such column is read from this
            // book. net() then comes to TOTAL less the four VAT quotas plus the withholding.
            const BookSums s {sumOf(rs, {"tot"}), sumOf(rs, {"iva1", "iva2", "iva3", "iva4"}), {}, sumOf(rs, {"ret"})};
            // Adding instead of assigning keeps both sums if two groups of the query convert to
            // the same number.
            if (!rs[QStringLiteral("Grup")].isNull())
                out.byGroup[rs[QStringLiteral("Grup")].toLong()] += s;
            out.all += s;
        }
        return out;
    }

    BookSums issued() const
    {
        // Without a group by the query returns exactly one row, even over an empty table, so the
        // fields can be read with no eof test.
        dao::Recordset rs = query(store::DbFile::FrasOUT,
            QStringLiteral("select sum(TOTAL) as tot, sum(Iva1) as iva1, sum(Iva2) as iva2, sum(Iva3) as iva3, "
                           "sum(RE1) as re1, sum(RE2) as re2, sum(RE3) as re3, sum(Retencio) as ret from %1")
                .arg(table(store::DbFile::FrasOUT, "FrasOut")));
        // The surcharge is kept apart from the VAT although account 477 adds the two, because
        // net() takes each off the total.
        return {sumOf(rs, {"tot"}), sumOf(rs, {"iva1", "iva2", "iva3"}), sumOf(rs, {"re1", "re2", "re3"}),
            sumOf(rs, {"ret"})};
    }

    // Other accounts, one line each under its group: the opening balance
    // rounded, what entered and left it as summed.
    void addOtherAccounts(std::vector<BalanceLine> &out) const
    {
        // Net movement per account, entries less exits. Both passes add into the same map, so 100
        // moved from one account to another gives -100 under the first and +100 under the second.
        std::map<qint64, Currency> moved;
        for (const auto &[field, sign] :
            {std::pair {QStringLiteral("cta_entra_otra"), 1}, {QStringLiteral("cta_sale_otra"), -1}}) {
            dao::Recordset rs = query(store::DbFile::tesorer,
                QStringLiteral("select %1 as cta, sum(Importe) as tot from %2 group by %1")
                    .arg(field, table(store::DbFile::tesorer, "otros_movimientos")));
            for (; !rs.eof(); rs.moveNext())
                moved[rs[QStringLiteral("cta")].toLong()]
                    += sign > 0 ? rs[QStringLiteral("tot")].toCurrency() : -rs[QStringLiteral("tot")].toCurrency();
        }
        dao::Recordset rs = query(store::DbFile::Comptes,
            QStringLiteral("select Compte, Grup, NomGrup, Saldo, Tipus from %1 order by Compte asc")
                .arg(table(store::DbFile::Comptes, "Otras")));
        for (; !rs.eof(); rs.moveNext()) {
            // An account that never moved has no entry in the map and keeps its opening balance
            // alone.
            const auto it = moved.find(rs[QStringLiteral("Compte")].toLong());
            // Just the opening balance is rounded: in "Ptes." an opening of 10.50 and a movement
            // of 0.30 give 11.30, not 11.
            const Currency balance
                = shown(rs[QStringLiteral("Saldo")].toCurrency()) + (it == moved.end() ? Currency() : it->second);
            const QString tipus = rs[QStringLiteral("Tipus")].toString();
            // Any Tipus other than "A" or "P" gives a line without amounts, whatever the balance,
            // so such an account adds nothing to the totals.
            const Side side = tipus == QLatin1String("A") ? Side::D
                : tipus == QLatin1String("P")             ? Side::H
                                                          : Side::None;
            // Cuenta takes the group and not the account number, so accounts of one group make
            // several lines with the same Cuenta, which Totals_Saldos later nets together.
            out.push_back(balanceLine(
                qint32(rs[QStringLiteral("Grup")].toLong()), rs[QStringLiteral("NomGrup")].toString(), balance, side));
        }
    }

    // Disbursements for suppliers on the debit side, customers' provisions of funds on the credit side.
    void addDisbursements(std::vector<BalanceLine> &out) const
    {
        // Supl may be absent when the databases are opened, so its presence has to be tested
        // before the first query names its table.
        if (!m_files.has(store::DbFile::Supl))
            throw dao::Error::missingFile(store::dbFilePath(m_ctx.year, store::DbFile::Supl));
        const auto total = [&](const QString &tipus) {
            return shown(scalar(store::DbFile::Supl,
                QStringLiteral("select sum(TOTAL) from %1 where Tipus = ?").arg(table(store::DbFile::Supl, "Suplidos")),
                {tipus})
                             .toCurrency());
        };
        // Both lines carry 554 and are stored side by side; the netting comes later. With 300 of
        // "S" and 500 of "P" the account adds 200 to TH.
        out.push_back(balanceLine(554, str(kDisbursements), total(QStringLiteral("S")), Side::D));
        out.push_back(balanceLine(554, str(kDisbursements), total(QStringLiteral("P")), Side::H));
    }

private:
    const BalanceContext &m_ctx;
    store::YearDatabases &m_files;
    dao::Database &m_db;
};

} // namespace

std::vector<BalanceLine> balanceLines(const BalanceContext &ctx)
{
    // Every source only read, all of them as they stood at one moment.
    using store::DbFile;
    // A source added to the reader has to be added here as well, or its table may not be reachable
    // through the connection.
    const std::vector<DbFile> sources {
        DbFile::cartera, DbFile::tesorer, DbFile::FrasIN, DbFile::FrasOUT, DbFile::Comptes};
    // Supl.mdb, read last, is missed where it is read, after the others' failures.
    store::YearDatabases files = store::YearDatabases::open(ctx.year, sources, {DbFile::Supl},
        {DbFile::cartera, DbFile::tesorer, DbFile::FrasIN, DbFile::FrasOUT, DbFile::Comptes, DbFile::Supl});
    dao::ReadTransaction read(files.db());
    const BalanceReader r(ctx, files);
    std::vector<BalanceLine> out;
    r.addPortfolio(out);
    out.push_back(r.treasury());
    // Each book is read once and its sums serve several lines: the groups, the VAT and the
    // withholding all come from these two results.
    const ReceivedSums received = r.received();
    const BookSums issued = r.issued();
    // A group without invoices gives zero, so its line is written all the same, without amounts.
    // For tot 106, VAT 21 and withholding 15 the net is 106 - 21 + 15 = 100, and it is rounded
    // after the sum.
    const auto group = [&](qint64 g) {
        const auto it = received.byGroup.find(g);
        return it == received.byGroup.end() ? Currency() : r.shown(it->second.net());
    };
    out.push_back(balanceLine(600, r.str(kPurchases), group(60), Side::D));
    out.push_back(balanceLine(620, r.str(kServices), group(62), Side::D));
    out.push_back(balanceLine(630, r.str(kTaxes), group(63), Side::D));
    out.push_back(balanceLine(640, r.str(kPersonnel), group(64), Side::D));
    out.push_back(balanceLine(680, r.str(kAmortisation), group(68), Side::D));
    out.push_back(balanceLine(700, r.str(kSales), r.shown(issued.net()), Side::H));
    out.push_back(balanceLine(472, r.str(kInputVat), r.shown(received.all.vat), Side::D));
    // VAT and surcharge are added first and rounded together, which can differ by a unit of the
    // last place from rounding them apart.
    out.push_back(balanceLine(477, r.str(kOutputVat), r.shown(issued.vat + issued.surcharge), Side::H));
    r.addOtherAccounts(out);
    // What was withheld on received invoices stands on the credit side, what was withheld on
    // issued ones on the debit side. They share account 473 and are netted in the totals.
    out.push_back(balanceLine(473, r.str(kWithholdings), r.shown(received.all.withholding), Side::H));
    out.push_back(balanceLine(473, r.str(kWithholdings), r.shown(issued.withholding), Side::D));
    out.push_back(balanceLine(200, r.str(kInvestments), group(20), Side::D));
    r.addDisbursements(out);
    // Comes after the Supl query of addDisbursements, the last read; a query placed below it would
    // no longer belong to the same view of the data.
    read.end();
    return out;
}

fs::path saldosFile(const BalanceContext &ctx)
{
    return text::resolvePath(ctx.year.yearDir / "saldos.mdb");
}

void Crea_Taula_Saldos(dao::Database &saldos)
{
    using dao::FieldType;
    if (saldos.tableExists(QStringLiteral("saldos")))
        saldos.deleteTable(QStringLiteral("saldos"));
    // The amounts are declared with a zero default, matching the zeros that balanceLine leaves in
    // the column it does not use.
    const dao::Value zero(Currency {});
    saldos.createTable({QStringLiteral("saldos"),
        {{QStringLiteral("Id"), FieldType::Long, 0, true, false, {}},
            {QStringLiteral("Cuenta"), FieldType::Long, 0, false, false, dao::Value(0)},
            {QStringLiteral("Descripcion"), FieldType::Text, 250, false, true, {}},
            {QStringLiteral("SaldoD"), FieldType::Currency, 0, false, false, zero},
            {QStringLiteral("SaldoH"), FieldType::Currency, 0, false, false, zero}},
        {{QStringLiteral("Id"), QStringLiteral("Id")}}});
}

BalanceTotals Totals_Saldos(dao::Database &saldos)
{
    BalanceTotals t;
    // Grouping by Cuenta is what nets an account spread over several lines, such as 473 or 554.
    dao::Recordset rs
        = saldos.openRecordset(QStringLiteral("select sum(SaldoD) as D, sum(SaldoH) as H from saldos group by Cuenta"));
    for (; !rs.eof(); rs.moveNext()) {
        const Currency d = rs[QStringLiteral("D")].toCurrency(), h = rs[QStringLiteral("H")].toCurrency();
        // With D 300 and H 120 an account adds 180 to TD and nothing to TH; equal sums add to
        // neither. TD less TH therefore still equals all debits less all credits.
        if (d > h)
            t.TD += d - h;
        else if (h > d)
            t.TH += h - d;
    }
    return t;
}

BalanceTotals Calcula_Saldos(const BalanceContext &ctx)
{
    // Every source is read before saldos.mdb is touched, so a source that
    // cannot be read leaves the last balance whole.
    const std::vector<BalanceLine> lines = balanceLines(ctx);

    const fs::path file = saldosFile(ctx);
    dao::Database db = fs::exists(file) ? dao::Database::open(file) : dao::Database::create(file);
    // Opened before the table is dropped, so that the drop, the new table and its rows stand or
    // fall together.
    dao::Transaction t(db);
    Crea_Taula_Saldos(db);
    // Prepared after the table is made again, since the statement refers to it. Id is left out, so
    // the table has to number the rows itself.
    dao::Statement insert
        = db.prepare(QStringLiteral("insert into saldos (Cuenta, Descripcion, SaldoD, SaldoH) values (?, ?, ?, ?)"));
    for (const BalanceLine &line : lines)
        insert.bind({line.Cuenta, line.Descripcion, line.SaldoD, line.SaldoH}).execute();
    // Read back inside the transaction, so the totals come from the stored rows and a failure here
    // still stops the commit.
    const BalanceTotals totals = Totals_Saldos(db);
    t.commit();
    return totals;
}

} // namespace results
