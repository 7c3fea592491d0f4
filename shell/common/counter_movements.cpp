#include "shell/common/counter_movements.h"

#include "platform/strings/strings.h"

namespace shell {

namespace {

QString separator(store::InvoiceSide side)
{
    return side == store::InvoiceSide::Issued ? QStringLiteral(" n/fra. ") : QStringLiteral(" ");
}

std::array<QString, 2> returnWords()
{
    return {strings::spanishTable().texts.value(kReturnWord), strings::catalanTable().texts.value(kReturnWord)};
}

} // namespace

QString returnConceptWith(const QString &word, store::InvoiceSide side, const QString &concepto)
{
    return (word + separator(side) + concepto).left(kMovementConceptLength);
}

QString returnConcept(store::InvoiceSide side, const QString &concepto)
{
    return returnConceptWith(strings::str(kReturnWord), side, concepto);
}

std::array<QString, 2> returnConcepts(store::InvoiceSide side, const QString &concepto)
{
    const std::array<QString, 2> words = returnWords();
    return {returnConceptWith(words[0], side, concepto), returnConceptWith(words[1], side, concepto)};
}

namespace {

// The schema of a table as the connection names it ("tesorer.movimientos").
QString schemaOf(const QString &table)
{
    return table.contains(QLatin1Char('.')) ? table.section(QLatin1Char('.'), 0, 0) : QStringLiteral("main");
}

// The invoice's movements named m, as ?1..?4 hold its key (store::movementsOfInvoice()'s values).
QString ofInvoice(store::InvoiceSide side, const QString &m)
{
    return store::movementsOfInvoice(
        side, m, {QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?4")}, QStringLiteral("?3"));
}

} // namespace

bool isReturned(dao::Database &db, const QString &movimientos, bool linked, store::InvoiceSide side,
    const ReturnedMovement &m, const dao::Params &key)
{
    const bool issued = side == store::InvoiceSide::Issued;
    // One pass over the invoice's movements: a counter-movement naming it;
    // else, as returns were told before they named their movement, each like
    // movement that no counter-movement names against each counter-movement
    // of its concept that names none. Compared as the columns compare, in
    // the collation the concepts were always compared in.
    const QString names = linked ? QStringLiteral("m.Devuelve = ?5") : QStringLiteral("0");
    const QString unnamed = linked
        ? QStringLiteral(" AND m.Id NOT IN (SELECT r.Devuelve FROM %1 r WHERE %2 AND r.Devuelve IS NOT NULL)")
              .arg(movimientos, ofInvoice(side, QStringLiteral("r")))
        : QString();
    const std::array<QString, 2> concepts = returnConcepts(side, m.concepto);
    dao::Params params = key;
    params.insert(params.end(), {m.Id, m.entidad, m.amount, m.concepto, concepts[0], concepts[1]});
    dao::Statement st = db.prepare(
        QStringLiteral("SELECT coalesce(sum(%3), 0), coalesce(sum(m.entidad = ?6 AND m.%4 = ?7 AND "
                       "ifnull(m.concepto, '') = ?8%5), 0), coalesce(sum(m.entidad = ?6 AND m.%6 = ?7 AND "
                       "m.concepto IN (?9, ?10)%7), 0) FROM %1 m WHERE %2")
            .arg(movimientos, ofInvoice(side, QStringLiteral("m")), names, QLatin1String(issued ? "D" : "H"), unnamed,
                QLatin1String(issued ? "H" : "D"), QLatin1String(linked ? " AND m.Devuelve IS NULL" : "")));
    st.bind(params);
    bool returned = false;
    if (st.next())
        returned = st.column(0).toLong() > 0 || st.column(2).toLong() >= st.column(1).toLong();
    st.reset();
    return returned;
}

std::vector<qint32> returnsNaming(
    dao::Database &db, const QString &movimientos, store::InvoiceSide side, qint32 id, const dao::Params &key)
{
    dao::Params params = key;
    params.push_back(id);
    dao::Statement st = db.prepare(QStringLiteral("SELECT m.Id FROM %1 m WHERE %2 AND m.Devuelve = ?5 ORDER BY m.Id")
                                       .arg(movimientos, ofInvoice(side, QStringLiteral("m"))));
    st.bind(params);
    std::vector<qint32> out;
    while (st.next())
        out.push_back(st.column(0).toInt());
    return out;
}

void renameInvoiceMovements(dao::Database &db, const QString &movimientos, store::InvoiceSide side, qint32 party,
    const QString &concepto, const dao::Params &key)
{
    const QString text = concepto.left(kMovementConceptLength);
    const std::array<QString, 2> words = returnWords();
    const QString prefix0 = words[0] + separator(side), prefix1 = words[1] + separator(side);
    // Compared to the letter: a function's result takes no collation.
    dao::Params params {party, prefix0.size(), prefix0, returnConceptWith(words[0], side, text), prefix1.size(),
        prefix1, returnConceptWith(words[1], side, text)};
    // A counter-movement naming what it returns is one whatever its concept says.
    QString named;
    if (store::movementsCarryReturned(db, schemaOf(movimientos))) {
        named = QStringLiteral("WHEN Devuelve IS NOT NULL THEN ? ");
        params.push_back(returnConcept(side, text));
    }
    params.push_back(text);
    params.insert(params.end(), key.begin(), key.end());
    db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, concepto = CASE WHEN substr(concepto, 1, ?) = ? THEN ? "
                              "WHEN substr(concepto, 1, ?) = ? THEN ? %4ELSE ? END WHERE %3")
                   .arg(movimientos, QLatin1String(side == store::InvoiceSide::Issued ? "cliente" : "proveedor"),
                       store::movementsOfInvoice(side), named),
        params);
}

} // namespace shell
