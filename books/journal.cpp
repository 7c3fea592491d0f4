#include "books/journal.h"

#include "platform/dao/database.h"
#include "shell/general.h"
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

// Every client's NIF as NIF_Client gives it: at most 13 characters.
QHash<qint64, QString> clientNifs(const store::YearContext &ctx)
{
    QHash<qint64, QString> out;
    dao::Database gest = dao::Database::open(store::dbFilePath(ctx, store::DbFile::gest));
    dao::Statement rs = gest.prepare(QStringLiteral("select client, nif from clients"));
    while (rs.next())
        out.insert(rs.column(0).toLong(), rs.column(1).toString().left(13));
    return out;
}

// The columns read from FrasOut, in this order.
enum Col {
    cOrdre, cData, cClient, cNomClient, cDescripcio, cClasificacion, cGrup, cNomGrup, cCompte, cNomCompte, cTOTAL,
    cBaseIRPF, cTipusIRPF, cRetencio, cBase1, cBase2, cBase3, cTIva1, cTIva2, cTIva3, cIva1, cIva2, cIva3, cTRE1,
    cTRE2, cTRE3, cRE1, cRE2, cRE3
};

// The columns written into Diari, in this order.
enum Out {
    oOrdre, oOrdreGRAL, oData, oClient, oNif, oNomClient, oDescripcio, oNumFra, oClasificacion, oGrup, oNomGrup,
    oCompte, oNomCompte, oDebe, oBaseRET, oTipusRET, oRET, oBaseIVA, oTipusIVA, oIVA, oTipusREC, oREC, oApunt,
    oOrdreIVAr, oTOTAL, oCount
};

Currency cur(const dao::Value &v) { return v.isNull() ? Currency() : v.toCurrency(); }

} // namespace

void OMPLE_DIARI_Vendes(const store::YearContext &ctx)
{
    // Making the file and its newer fields reports nothing of its own: a
    // journal that still lacks them fails below, where it is told.
    std::ignore = store::Crea_LLibre(ctx.yearDir);
    std::ignore = store::Actualiza_Diari_Clasificacion(ctx);
    std::ignore = store::Actualiza_Diari_NumFra(ctx);

    const QHash<qint64, QString> nifs = clientNifs(ctx);

    store::YearDatabases files = store::YearDatabases::open(ctx, {store::DbFile::LLibre, store::DbFile::FrasOUT});
    dao::Database &db = files.db();
    dao::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM main.Diari WHERE Debe_Haber = 'D'"));

    dao::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO main.Diari (Ordre, OrdreGRAL, data, Client, nif, NomClient, descripcio, num_fra, "
        "Clasificacion, Grup, NomGrup, Compte, NomCompte, Debe, BaseRET, TipusRET, RET, BaseIVA, TipusIVA, IVA, "
        "TipusREC, REC, Apunt, OrdreIVAr, TOTAL, Debe_Haber) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'D')"));
    dao::Statement invoices = db.prepare(QStringLiteral(
        "SELECT Ordre, data, Client, NomClient, Descripcio, Clasificacion, Grup, NomGrup, Compte, NomCompte, TOTAL, "
        "BaseIRPF, TipusIRPF, Retencio, Base1, Base2, Base3, TIva1, TIva2, TIva3, Iva1, Iva2, Iva3, TRE1, TRE2, TRE3, "
        "RE1, RE2, RE3 FROM %1 ORDER BY data ASC, Ordre ASC, Descripcio ASC")
            .arg(files.table(store::DbFile::FrasOUT, u"FrasOut")));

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
