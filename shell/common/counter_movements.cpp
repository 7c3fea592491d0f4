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

void renameInvoiceMovements(dao::Database &db, const QString &movimientos, store::InvoiceSide side, qint32 party,
    const QString &concepto, const dao::Params &key)
{
    const QString text = concepto.left(kMovementConceptLength);
    const std::array<QString, 2> words = returnWords();
    const QString prefix0 = words[0] + separator(side), prefix1 = words[1] + separator(side);
    // Compared to the letter: a function's result takes no collation.
    dao::Params params {party, prefix0.size(), prefix0, returnConceptWith(words[0], side, text), prefix1.size(),
        prefix1, returnConceptWith(words[1], side, text), text};
    params.insert(params.end(), key.begin(), key.end());
    db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, concepto = CASE WHEN substr(concepto, 1, ?) = ? THEN ? "
                              "WHEN substr(concepto, 1, ?) = ? THEN ? ELSE ? END WHERE %3")
                   .arg(movimientos, QLatin1String(side == store::InvoiceSide::Issued ? "cliente" : "proveedor"),
                       store::movementsOfInvoice(side)),
        params);
}

} // namespace shell
