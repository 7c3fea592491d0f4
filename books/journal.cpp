#include "books/journal.h"

#include "platform/dao/database.h"
#include "shell/common/general.h"
#include "store/create.h"
#include "store/upgrade.h"
#include "store/year_databases.h"

#include <QHash>

#include <array>
#include <stdexcept>
#include <tuple>

namespace books {

using text::Currency;

QString paddedNumber(const QString &Descripcio)
{
    if (Descripcio.size() >= 6)
        return Descripcio;
    return (QStringLiteral("000000000") + Descripcio).right(6);
}

qint32 invoiceNumber(const QString &Descripcio)
{
    try {
        return shell::Nomes_Digits(Descripcio);
    } catch (const std::overflow_error &) {
        // A long run of digits is still an invoice of the book: it keeps its row.
        return 0;
    }
}

namespace {

// The columns read from FrasOut, in this order.
enum Col {
    cOrdre,
    cData,
    cClient,
    cNomClient,
    cDescripcio,
    cClasificacion,
    cGrup,
    cNomGrup,
    cCompte,
    cNomCompte,
    cTOTAL,
    cBaseIRPF,
    cTipusIRPF,
    cRetencio,
    cBase1,
    cBase2,
    cBase3,
    cTIva1,
    cTIva2,
    cTIva3,
    cIva1,
    cIva2,
    cIva3,
    cTRE1,
    cTRE2,
    cTRE3,
    cRE1,
    cRE2,
    cRE3
};

// The columns written into Diari, in this order.
enum Out {
    oOrdre,
    oOrdreGRAL,
    oData,
    oClient,
    oNif,
    oNomClient,
    oDescripcio,
    oNumFra,
    oClasificacion,
    oGrup,
    oNomGrup,
    oCompte,
    oNomCompte,
    oDebe,
    oBaseRET,
    oTipusRET,
    oRET,
    oBaseIVA,
    oTipusIVA,
    oIVA,
    oTipusREC,
    oREC,
    oApunt,
    oOrdreIVAr,
    oTOTAL,
    oCount
};

Currency cur(const dao::Value &v)
{
    return v.isNull() ? Currency() : v.toCurrency();
}

// Making the file and its newer fields reports nothing of its own: a journal
// that still lacks them fails in the rebuild, where it is told.
void makeJournal(const store::YearContext &ctx)
{
    std::ignore = store::Crea_LLibre(ctx.yearDir);
    std::ignore = store::Actualiza_Diari_Clasificacion(ctx);
    std::ignore = store::Actualiza_Diari_NumFra(ctx);
}

// The expense-group columns of Diari and the group each one takes.
constexpr std::array<std::pair<qint64, const char *>, 6> kGroupColumns {
    {{60, "COMPRES"}, {62, "SERVEIS"}, {63, "TRIBUTS"}, {64, "PERSONAL"}, {68, "AMORTITZACIONS"}, {20, "INVERSIONS"}}};

// The columns read from FrasIN, in this order.
enum InCol {
    iOrdre,
    iData,
    iProveidor,
    iNomProveidor,
    iDescripcio,
    iClasificacion,
    iGrup,
    iNomGrup,
    iCompte,
    iNomCompte,
    iTOTAL,
    iBaseIRPF,
    iTipusIRPF,
    iRetencio,
    iBase1,
    iTipus1 = iBase1 + 4,
    iIva1 = iTipus1 + 4
};

// The columns written into Diari for a received row, in this order; the six
// group columns follow.
enum InOut {
    rOrdre,
    rOrdreGRAL,
    rData,
    rProveidor,
    rNif,
    rNomProveidor,
    rDescripcio,
    rClasificacion,
    rGrup,
    rNomGrup,
    rCompte,
    rNomCompte,
    rHaber,
    rBaseRET,
    rTipusRET,
    rRET,
    rTOTAL,
    rBaseIVA,
    rTipusIVA,
    rIVA,
    rApunt,
    rOrdreIVAs,
    rGroups,
    rCount = rGroups + 6
};

// What a rebuild reads: every party's NIF (as NIF_Client and NIF_Proveidor
// give it, cut to the journal's 13 characters) and the invoices, copied into
// a temporary table of the connection in their order.
struct Sources {
    QHash<qint64, QString> nifs;
    QString invoices; // the statement that reads the copy
};

// Reads the sources as they stood at one moment, in one short read, and lets
// their files go: the rebuild then writes the journal holding no lock on the
// invoices or the register, so that saves go on meanwhile instead of waiting
// for it.
Sources readSources(store::YearDatabases &files, store::DbFile invoices, const char *registerTable,
    const char *registerKey, const QString &select)
{
    dao::Database &db = files.db();
    Sources out;
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.journal_source"));
    dao::ReadTransaction read(db);
    {
        dao::Statement rs = db.prepare(
            QStringLiteral("select %1, nif from %2")
                .arg(QLatin1String(registerKey), files.table(store::DbFile::gest, QString::fromLatin1(registerTable))));
        while (rs.next())
            out.nifs.insert(rs.column(0).toLong(), rs.column(1).toString().left(13));
    }
    db.execute(QStringLiteral("CREATE TEMP TABLE journal_source AS ") + select);
    read.end();
    files.detach(invoices);
    files.detach(store::DbFile::gest);
    out.invoices = QStringLiteral("SELECT * FROM temp.journal_source ORDER BY rowid");
    return out;
}

} // namespace

void OMPLE_DIARI_Compres(const store::YearContext &ctx)
{
    makeJournal(ctx);
    store::YearDatabases files
        = store::YearDatabases::open(ctx, {store::DbFile::LLibre, store::DbFile::FrasIN, store::DbFile::gest}, {},
            {store::DbFile::FrasIN, store::DbFile::gest});
    dao::Database &db = files.db();
    const auto [nifs, source] = readSources(files, store::DbFile::FrasIN, "proveidors", "proveidor",
        QStringLiteral(
            "SELECT Ordre, data, Proveidor, NomProveidor, descripcio, Clasificacion, Grup, NomGrup, Compte, NomCompte, "
            "TOTAL, BaseIRPF, TipusIRPF, Retencio, Base1, Base2, Base3, Base4, TipusIva1, TipusIva2, TipusIva3, "
            "TipusIva4, Iva1, Iva2, Iva3, Iva4 FROM %1 ORDER BY data ASC, Ordre ASC, descripcio ASC")
            .arg(files.table(store::DbFile::FrasIN, u"FrasIN")));
    dao::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM main.Diari WHERE Debe_Haber = 'H'"));

    QString groups, marks;
    for (const auto &[grup, column] : kGroupColumns) {
        groups += QStringLiteral(", ") + QLatin1String(column);
        marks += QStringLiteral(", ?");
    }
    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Proveidor, nif, NomProveidor, descripcio, Clasificacion, "
        "Grup, NomGrup, Compte, NomCompte, Haber, BaseRET, TipusRET, RET, TOTAL, BaseIVA, TipusIVA, IVA, Apunt, "
        "OrdreIVAs%1, Debe_Haber) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2, 'H')")
                                           .arg(groups, marks));
    dao::Statement invoices = db.prepare(source);

    qint32 row = 1, invoice = 1, vatInvoice = 1;
    const dao::Value zero(Currency {});
    std::array<dao::Value, rCount> v;
    const auto write = [&] {
        for (int i = 0; i < rCount; ++i)
            insert.bind(i + 1, v[std::size_t(i)]);
        insert.execute();
    };
    while (invoices.next()) {
        const auto col = [&](int c) { return invoices.column(c); };
        const Currency total = cur(col(iTOTAL)), withheld = cur(col(iRetencio));

        v[rOrdre] = col(iOrdre);
        v[rOrdreGRAL] = invoice;
        v[rData] = col(iData);
        v[rProveidor] = col(iProveidor);
        v[rNif] = nifs.value(col(iProveidor).toLong());
        v[rNomProveidor] = col(iNomProveidor).isNull() ? dao::Value(QString()) : col(iNomProveidor);
        v[rDescripcio] = col(iDescripcio);
        v[rClasificacion] = col(iClasificacion);
        v[rGrup] = col(iGrup);
        v[rNomGrup] = col(iNomGrup);
        v[rCompte] = col(iCompte);
        v[rNomCompte] = col(iNomCompte);
        // The invoice's amounts go on its first row only.
        v[rHaber] = v[rTOTAL] = total;
        v[rBaseRET] = cur(col(iBaseIRPF));
        v[rTipusRET] = cur(col(iTipusIRPF));
        v[rRET] = withheld;
        Currency expense = total + withheld;
        for (int k = 0; k < 4; ++k)
            expense = expense - cur(col(iIva1 + k));
        // Any other group fills none of the columns.
        const qint64 grup = col(iGrup).isNull() ? 0 : col(iGrup).toLong();
        for (std::size_t g = 0; g < kGroupColumns.size(); ++g)
            v[rGroups + g] = kGroupColumns[g].first == grup ? dao::Value(expense) : zero;

        bool vatRows = false;
        for (int k = 0; k < 4; ++k) {
            const Currency base = cur(col(iBase1 + k));
            if (base.isZero())
                continue;
            v[rBaseIVA] = base;
            v[rTipusIVA] = cur(col(iTipus1 + k));
            v[rIVA] = cur(col(iIva1 + k));
            v[rApunt] = row++;
            v[rOrdreIVAs] = vatInvoice;
            write();
            if (!vatRows) {
                vatRows = true;
                v[rHaber] = v[rTOTAL] = v[rBaseRET] = v[rTipusRET] = v[rRET] = zero;
                for (std::size_t g = 0; g < kGroupColumns.size(); ++g)
                    v[rGroups + g] = zero;
            }
        }
        if (vatRows) {
            ++vatInvoice;
        } else {
            v[rBaseIVA] = v[rTipusIVA] = v[rIVA] = zero;
            v[rApunt] = row++;
            v[rOrdreIVAs] = 0;
            write();
        }
        ++invoice;
    }
    t.commit();
}

void OMPLE_DIARI_Vendes(const store::YearContext &ctx)
{
    makeJournal(ctx);
    store::YearDatabases files
        = store::YearDatabases::open(ctx, {store::DbFile::LLibre, store::DbFile::FrasOUT, store::DbFile::gest}, {},
            {store::DbFile::FrasOUT, store::DbFile::gest});
    dao::Database &db = files.db();
    const auto [nifs, source] = readSources(files, store::DbFile::FrasOUT, "clients", "client",
        QStringLiteral("SELECT Ordre, data, Client, NomClient, Descripcio, Clasificacion, Grup, NomGrup, Compte, "
                       "NomCompte, TOTAL, "
                       "BaseIRPF, TipusIRPF, Retencio, Base1, Base2, Base3, TIva1, TIva2, TIva3, Iva1, Iva2, Iva3, "
                       "TRE1, TRE2, TRE3, "
                       "RE1, RE2, RE3 FROM %1 ORDER BY data ASC, Ordre ASC, Descripcio ASC")
            .arg(files.table(store::DbFile::FrasOUT, u"FrasOut")));
    dao::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM main.Diari WHERE Debe_Haber = 'D'"));

    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Client, nif, NomClient, descripcio, num_fra, "
        "Clasificacion, Grup, NomGrup, Compte, NomCompte, Debe, BaseRET, TipusRET, RET, BaseIVA, TipusIVA, IVA, "
        "TipusREC, REC, Apunt, OrdreIVAr, TOTAL, Debe_Haber) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'D')"));
    dao::Statement invoices = db.prepare(source);

    qint32 row = 1, invoice = 1, vatRow = 1;
    const dao::Value zero(Currency {});
    std::array<dao::Value, oCount> v;
    const auto write = [&] {
        for (int i = 0; i < oCount; ++i)
            insert.bind(i + 1, v[std::size_t(i)]);
        insert.execute();
    };
    while (invoices.next()) {
        const auto col = [&](Col c) { return invoices.column(c); };
        const QString number = col(cDescripcio).toString();
        const Currency total = cur(col(cTOTAL));
        const bool withholding = !cur(col(cBaseIRPF)).isZero();
        const std::array<Currency, 3> bases {cur(col(cBase1)), cur(col(cBase2)), cur(col(cBase3))};

        // What every row of the invoice carries.
        v[oOrdre] = col(cOrdre);
        v[oOrdreGRAL] = invoice;
        v[oData] = col(cData);
        v[oClient] = col(cClient);
        v[oNif] = nifs.value(col(cClient).toLong());
        v[oNomClient] = col(cNomClient);
        v[oDescripcio] = paddedNumber(number);
        v[oNumFra] = invoiceNumber(number);
        v[oClasificacion] = col(cClasificacion);
        v[oGrup] = col(cGrup);
        v[oNomGrup] = col(cNomGrup);
        v[oCompte] = col(cCompte);
        v[oNomCompte] = col(cNomCompte);
        // The invoice's amount and withholding go on its first row only.
        v[oDebe] = total;
        v[oBaseRET] = withholding ? dao::Value(col(cBaseIRPF).toCurrency()) : zero;
        v[oTipusRET] = withholding ? dao::Value(cur(col(cTipusIRPF))) : zero;
        v[oRET] = withholding ? dao::Value(cur(col(cRetencio))) : zero;

        int last = -1;
        for (int k = 0; k < 3; ++k)
            if (!bases[std::size_t(k)].isZero())
                last = k;
        if (last < 0) {
            v[oBaseIVA] = total + cur(col(cRetencio));
            v[oTipusIVA] = v[oIVA] = v[oTipusREC] = v[oREC] = zero;
            v[oApunt] = row++;
            v[oOrdreIVAr] = 0;
            v[oTOTAL] = total;
            write();
        } else {
            for (int k = 0; k <= last; ++k) {
                if (bases[std::size_t(k)].isZero())
                    continue;
                const Currency surcharge = cur(col(Col(cRE1 + k)));
                v[oBaseIVA] = bases[std::size_t(k)];
                v[oTipusIVA] = cur(col(Col(cTIva1 + k)));
                v[oIVA] = cur(col(Col(cIva1 + k)));
                v[oTipusREC] = surcharge.isZero() ? zero : dao::Value(cur(col(Col(cTRE1 + k))));
                v[oREC] = surcharge;
                v[oApunt] = row++;
                v[oOrdreIVAr] = vatRow++;
                v[oTOTAL] = k == last ? total : Currency();
                write();
                v[oDebe] = v[oBaseRET] = v[oTipusRET] = v[oRET] = zero;
            }
        }
        ++invoice;
    }
    t.commit();
}

} // namespace books
