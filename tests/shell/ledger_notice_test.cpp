// What the ledger and a new year's creation tell of the invoices the treasury
// never followed, as a native reader of either language writes it: one
// invoice in the singular, each invoice named once, one blank before the
// party's number, and an amount of a year kept in the other currency with
// its currency's name.
#include "years/ledger_close.h"

#include "platform/strings/interface_settings.h"

#include <gtest/gtest.h>

namespace {

using shell::LedgerCloses;
using shell::UnfollowedAt;
using text::Currency;

// Builds one invoice as the ledger's check would hand it over. Name and text are decoded as UTF-8
// because the cases write accents in plain literals; the total is digits only, so Latin-1 is
// enough before Currency parses it.
LedgerCloses::Unfollowed invoice(qint64 number, qint64 party, const char *name, const char *text, const char *total)
{
    LedgerCloses::Unfollowed u;
    u.number = number;
    u.party = party;
    u.name = QString::fromUtf8(name);
    u.text = QString::fromUtf8(text);
    u.total = Currency::parse(QString::fromLatin1(total));
    return u;
}

// Every case compares the whole notice, so a change in wording, punctuation or line breaks fails
// here, and not only a wrong amount. The two languages and the two places a notice is told from
// (UnfollowedAt) are crossed with one invoice and with several.
TEST(UnfollowedNotice, ReadsAsANativeReaderWritesItInBothLanguages)
{
    struct Case {
        const char *name;
        const char *Idioma;
        UnfollowedAt at;
        // The currency of the year that holds the invoices, then that of the year the notice is
        // read in. Where they differ the amounts name their currency: 17400 reads "17.400
        // pessetes" in the euro year. Where both are pesetas, 1000 reads just "1.000".
        bool yearInPesetas, readInPesetas;
        // Invoices of one party share one entry with their sum: 7000 and 5000 give "12.000
        // pesetas", then each invoice after a semicolon. A text equal to the number is not
        // repeated (invoice 1), "7/A" is added in quotes, and an empty text leaves the number
        // alone. A party without a name is told by its number only.
        std::vector<LedgerCloses::Unfollowed> clients;
        const char *told;
    } cases[] = {
        {"the ledger, one invoice typed as its number", "esp", UnfollowedAt::Ledger, false, false,
            {invoice(1, 1, "Zapatería Álvarez", "1", "121")},
            "El extracto de cuentas lista una factura que la tesorería nunca siguió: no es deuda de nadie, y el "
            "ejercicio 2009 no la cuenta en los saldos iniciales. Esto es lo que deja fuera del saldo:\n- Zapatería "
            "Álvarez (cliente nº 1 del ejercicio 2008): 121,00 fuera de su saldo, por la factura 1, de 121,00, sin "
            "recibo en cartera ni cobro en ningún ejercicio (se guardó con la tesorería desactivada o se sacó de la "
            "cartera)"},
        {"a euro year made from a peseta year, one invoice", "cat", UnfollowedAt::NewYear, true, false,
            {invoice(7, 3, "José Peña", "7/A", "17400")},
            "Els saldos inicials de l'exercici 2009 no compten aquesta factura de l'exercici 2008, que el seu extracte "
            "de comptes llista: la tresoreria no la va seguir mai i no és deute de ningú. Això és el que deixa fora "
            "del saldo:\n- José Peña (client núm. 3 de l'exercici 2008): 17.400 pessetes fora del seu saldo, per la "
            "factura 7 «7/A», de 17.400 pessetes, sense rebut a la cartera ni cobrament en cap exercici (es va desar "
            "amb la tresoreria desactivada o es va treure de la cartera)"},
        {"a euro year made from a peseta year, two invoices", "esp", UnfollowedAt::NewYear, true, false,
            {invoice(7, 3, "José Peña", "7/A", "7000"), invoice(8, 3, "José Peña", "", "5000")},
            "Los saldos iniciales del ejercicio 2009 no cuentan estas facturas del ejercicio 2008, que su extracto "
            "de cuentas lista: la tesorería nunca las siguió y no son deuda de nadie. Esto es lo que dejan fuera del "
            "saldo de cada uno:\n- José Peña (cliente nº 3 del ejercicio 2008): 12.000 pesetas fuera de su saldo, "
            "por la factura 7 «7/A», de 7.000 pesetas, sin recibo en cartera ni cobro en ningún ejercicio (se guardó "
            "con la tesorería desactivada o se sacó de la cartera); la factura 8, de 5.000 pesetas, sin recibo en "
            "cartera ni cobro en ningún ejercicio (se guardó con la tesorería desactivada o se sacó de la cartera)"},
        {"the ledger of a peseta year, two parties", "cat", UnfollowedAt::Ledger, true, true,
            {invoice(2, 1, "Àngels Ribas", "2", "1000"), invoice(4, 2, "", "F-4", "2000")},
            "L'extracte de comptes llista factures que la tresoreria no va seguir mai: no són deute de ningú, i "
            "l'exercici 2009 no les compta en els saldos inicials. Això és el que deixen fora del saldo de cadascú:\n"
            "- Àngels Ribas (client núm. 1 de l'exercici 2008): 1.000 fora del seu saldo, per la factura 2, de 1.000, "
            "sense rebut a la cartera ni cobrament en cap exercici (es va desar amb la tresoreria desactivada o es va "
            "treure de la cartera)\n- client núm. 2 de l'exercici 2008: 2.000 fora del seu saldo, per la factura 4 "
            "«F-4», de 2.000, sense rebut a la cartera ni cobrament en cap exercici (es va desar amb la tresoreria "
            "desactivada o es va treure de la cartera)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool catalan = std::string(c.Idioma) == "cat";
        // The language code and the base of the string table are set as a pair, 10000 for Catalan
        // and 20000 for Spanish, so that no part of the notice can come out in the other language.
        strings::interfaceSettings() = {QString::fromLatin1(c.Idioma), catalan ? 10000 : 20000};
        shell::UnfollowedOf of;
        of.year = QStringLiteral("2008");
        // wholeUnits describes the year of the invoices; the currency of the reader goes apart, as
        // the last argument of the call below.
        of.wholeUnits = c.yearInPesetas;
        of.clients = c.clients;
        EXPECT_EQ(
            shell::unfollowedNotice(of, c.at, QStringLiteral("2009"), c.readInPesetas), QString::fromUtf8(c.told));
    }
    // The settings are shared by the whole process and the last case leaves them in Catalan. The
    // loop uses EXPECT, which does not return on a mismatch, so this line is still reached after a
    // failed case.
    strings::resetInterfaceSettings();
}

} // namespace
