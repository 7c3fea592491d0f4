/*
 * Gathers what a receipt shows on screen and prepares its printing. receiptTexts() reads the
 * client from the year's files and words the entry's number and date. For paper, Crea_SelFras()
 * stores a query that picks the invoice row, and prepareReceiptPrint() points the report at the
 * same FrasOUT file, so the query has to be there before the report runs.
 */
#include "sales/receipts.h"

#include "platform/dao/database.h"
#include "platform/report/crystal.h"
#include "platform/text/date.h"

namespace sales {

using store::DbFile;

namespace {

// Makes the text of one report formula: nom with the value Pau gives nom= 'Pau'.
QString formula(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1String("= '") + value + QLatin1Char('\'');
}

} // namespace

std::optional<ReceiptTexts> receiptTexts(
    const store::YearContext &ctx, qint32 client, const QString &typedNumber, const QString &dateCaption)
{
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::gest});
    dao::Statement st = dbs.db().prepare(QStringLiteral("SELECT client, nom, direccio, poblacio, NIF FROM %1 "
                                                        "WHERE client = ?")
                                             .arg(dbs.table(DbFile::gest, u"Clients")));
    st.bind({client});
    if (!st.next())
        return std::nullopt;
    ReceiptTexts f;
    f.client = QString::number(st.column(0).toLong()) + QStringLiteral("  ") + st.column(1).toString();
    f.domicili = st.column(2).toString();
    f.poblacio = st.column(3).toString();
    f.nif = st.column(4).toString();
    // A typed number of "-" marks an entry not numbered yet and reads "RECIBO: NUEVO RECIBO"; any
    // other text is repeated as typed.
    f.number = QStringLiteral("RECIBO: ")
        + (typedNumber == QLatin1String("-") ? QStringLiteral("NUEVO RECIBO") : typedNumber);
    // A caption that cannot be read as a date is shown unchanged instead of failing the receipt.
    const std::optional<text::Date> d = text::Date::fromDisplay(dateCaption);
    f.date = QStringLiteral("FECHA: ") + (d ? d->toDisplay() : dateCaption);
    return f;
}

void Crea_SelFras(const store::YearContext &ctx, qint32 number)
{
    dao::Database fras = dao::Database::open(store::dbFilePath(ctx, DbFile::FrasOUT));
    fras.deleteQueryDef(QStringLiteral("selfras"), true);
    // The number goes into the SQL as a literal because the query is stored and run later by the
    // report, where nothing binds a value. The limit keeps it to one row even if several hold the
    // number.
    fras.createQueryDef(QStringLiteral("SelFras"),
        QStringLiteral("select * from frasout where Ordre=") + dao::sqlLiteral(dao::Value(number))
            + QStringLiteral(" order by Ordre desc limit 1"));
}

void prepareReceiptPrint(
    report::Crystal &control, const store::YearContext &ctx, const ReceiptCompany &company, bool withCompany)
{
    control.setReportFileName(QStringLiteral("recibo"));
    control.setDataFile(0, store::dbFilePath(ctx, DbFile::FrasOUT));
    for (int i = 1; i <= 9; ++i)
        control.setDataFile(i, {});
    // Formulas are emptied before 0 to 3 are set below; the other way round would wipe the company
    // block.
    for (int i = 0; i <= 50; ++i)
        control.setFormula(i, QString());
    const ReceiptCompany c = withCompany ? company : ReceiptCompany {};
    control.setFormula(0, formula("nom", c.nom));
    control.setFormula(1, formula("nif", c.nif));
    // Tested apart from c, since joining two empty values would still print the dash. With 17001
    // and Girona it gives 17001-Girona.
    control.setFormula(2, formula("pob", withCompany ? c.cp + QLatin1Char('-') + c.poblacio : QString()));
    control.setFormula(3, formula("dom", c.domicili));
    control.setSelectionFormula(QString());
}

} // namespace sales
