// The summary rows of a received invoice's save: which rows appear for what
// the window shows, with which styles and labels.
#include "platform/strings/strings.h"
#include "purchases/purchase_log.h"

#include <QString>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace purchasestest {
namespace {

using purchases::ShownPurchase;
using shell::LogRow;
using strings::str;

// The entry each case starts from: one supplier, one account, one VAT slot. The flags for shop,
// treasury, reopening, portfolio and intra-community are left as ShownPurchase sets them, and the
// cases count on their being off. The number "F1" and the series "A" are kept apart here because
// the log joins them, as "Descrip.: F1A".
ShownPurchase plain()
{
    ShownPurchase e;
    e.fecha = QStringLiteral("15/03/2008");
    e.proveidor = QStringLiteral("Acme");
    e.despesa = QStringLiteral("Luz");
    e.descripcio = QStringLiteral("F1");
    e.serie = QStringLiteral("A");
    // A slot is base, quota, rate, all as shown text. 100,00 and 21,00 add up to the total of
    // 121,00, and the rate goes into the labels of both rows, as in "BASE: 21% ".
    e.vatSlots[0] = {QStringLiteral("100,00"), QStringLiteral("21,00"), QStringLiteral("21%")};
    e.total = QStringLiteral("121,00");
    return e;
}

// Compares text, style and label together, so a negated call also holds when the same amount is
// there under another label or style.
bool hasRow(const std::vector<LogRow> &rows, const LogRow &row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Looks at the text alone, for rows whose style and label are not in question.
bool hasText(const std::vector<LogRow> &rows, const QString &text)
{
    return std::any_of(rows.begin(), rows.end(), [&](const LogRow &r) { return r.text == text; });
}

class LogTest : public testing::Test { };

// The whole block is compared as one vector: a missing, extra or swapped row fails, blank ones
// included.
TEST_F(LogTest, ASavedNewInvoiceGivesItsBlockInOrder)
{
    // The 1 is the number of records the save touched; it brings the "modificar" row and the
    // "resultadoSI" line. The last case below passes 0 and gets neither.
    const std::vector<LogRow> rows = purchases::purchaseSummaryRows(plain(), 1);
    const std::vector<LogRow> expected {
        {str(649), QStringLiteral("START"), {}},
        {str(650) + QStringLiteral("15/03/2008"), QStringLiteral("desc"), {}},
        {QStringLiteral("Acme"), QStringLiteral("desc"), {}},
        {QStringLiteral("Luz"), QStringLiteral("desc"), {}},
        {QStringLiteral("Descrip.: F1A"), QStringLiteral("desc"), {}},
        {QStringLiteral("100,00"), QStringLiteral("IMPORT_VERD"), QStringLiteral("BASE: 21% ")},
        {QStringLiteral("21,00"), QStringLiteral("IMPORT_VERD"), QStringLiteral("IVA: 21% ")},
        {{}, QStringLiteral("blank"), {}},
        {QStringLiteral("121,00"), QStringLiteral("IMPORT_VERD"), QStringLiteral("TOTAL: ")},
        {{}, QStringLiteral("blank"), {}},
        {{}, QStringLiteral("modificar"), {}},
        {{}, QStringLiteral("blank"), {}},
        {QString(34, QChar(0x00B7)), QStringLiteral("resultadoSI"), str(654)},
        {{}, QStringLiteral("final"), {}},
        {{}, QStringLiteral("blank"), {}},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(LogTest, OptionalRowsFollowWhatTheWindowShows)
{
    // One change to the plain entry, the record count handed over with it, and what must then hold
    // of the rows.
    struct Case {
        const char *name;
        std::function<void(ShownPurchase &)> set;
        int affected;
        std::function<bool(const std::vector<LogRow> &)> holds;
    };
    // Shared by the two exempt cases, whose lambdas hold it by reference, so it has to be declared
    // before the table and outlive it.
    const LogRow exempt {
        QStringLiteral("0,01"), QStringLiteral("IMPORT_VERD"), QStringLiteral(" BASE IVA NO APLICABLE: ")};
    const std::vector<Case> cases {
        {"reopened", [](ShownPurchase &e) { e.modifying = true; }, 1,
            [](const auto &r) { return r.front().text == str(651); }},
        {"exempt", [](ShownPurchase &e) { e.exempta = QStringLiteral("0,01"); }, 1,
            [&](const auto &r) { return hasRow(r, exempt); }},
        {"exempt in tickets",
            [](ShownPurchase &e) {
                e.exempta = QStringLiteral("0,01");
                // The amount is the one of the case before; only the shop flag differs, so it
                // alone takes the row away.
                e.shop = true;
            },
            1, [&](const auto &r) { return !hasRow(r, exempt); }},
        {"treasury, no bank", [](ShownPurchase &e) { e.treasury = true; }, 1,
            [](const auto &r) { return hasText(r, str(6676)); }},
        {"treasury, bank",
            [](ShownPurchase &e) {
                e.treasury = true;
                e.bank = QStringLiteral("Caixa");
            },
            1, [](const auto &r) { return hasText(r, str(6677) + QStringLiteral("Caixa")); }},
        {"paid from the portfolio",
            [](ShownPurchase &e) {
                e.treasury = true;
                e.bank = QStringLiteral("Marca");
                // The bank text is "Marca" here and in the next case. The flag decides, not the
                // name: with it set neither the no-bank text nor a bank line appears, without it
                // "Marca" is logged like any other bank.
                e.paidFromPortfolio = true;
            },
            1,
            [](const auto &r) { return !hasText(r, str(6676)) && !hasText(r, str(6677) + QStringLiteral("Marca")); }},
        {"a bank named Marca",
            [](ShownPurchase &e) {
                e.treasury = true;
                e.bank = QStringLiteral("Marca");
            },
            1, [](const auto &r) { return hasText(r, str(6677) + QStringLiteral("Marca")); }},
        {"treasury off", [](ShownPurchase &e) { e.bank = QStringLiteral("Caixa"); }, 1,
            [](const auto &r) { return !hasText(r, str(6676)) && !hasText(r, str(6677) + QStringLiteral("Caixa")); }},
        {"intra-community",
            [](ShownPurchase &e) {
                e.intraCommunity = true;
                e.clasificacion = QStringLiteral("Bienes");
            },
            1,
            [](const auto &r) {
                // Rows 0 to 4 are the heading, date, supplier, account and description, so the
                // classification comes in at 5, ahead of the first VAT base.
                return r[5] == LogRow {QStringLiteral("Bienes"), QStringLiteral("desc"), {}};
            }},
        {"withholding",
            [](ShownPurchase &e) {
                // The plain entry already shows a 100,00 as its VAT base. Only the label "BASE
                // IRPF: 15% " tells the withholding row from it, hence hasRow and not hasText.
                e.baseIRPF = QStringLiteral("100,00");
                e.tipusIRPF = QStringLiteral("15");
                e.retencio = QStringLiteral("15,00");
            },
            1,
            [](const auto &r) {
                return hasRow(r,
                           {QStringLiteral("100,00"), QStringLiteral("IMPORT_VERD"), QStringLiteral("BASE IRPF: 15% ")})
                    && hasRow(
                        r, {QStringLiteral("15,00"), QStringLiteral("IMPORT_VERD"), str(653) + QStringLiteral(": ")});
            }},
        {"no withholding", [](ShownPurchase &e) { e.baseIRPF = QStringLiteral("100,00"); }, 1,
            [](const auto &r) {
                // The VAT base keeps the text 100,00 in the log, so the second half does the work:
                // row 5 must still be labelled "BASE: ", which a "BASE IRPF: " label does not
                // match.
                return !hasText(r, QStringLiteral("100,00")) || r[5].label.startsWith(QStringLiteral("BASE: "));
            }},
        {"credit note and a later slot",
            [](ShownPurchase &e) {
                // Slot 0 has a rate but a base of "0" and gives no base row, while slot 3 is
                // logged though the slots between are untouched. Its quota of 0,00 carries the
                // same IMPORT_VERMELL style as the total of -100,00, so a row's style does not
                // hang on the sign of its own amount.
                e.vatSlots[0] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("21%")};
                e.vatSlots[3] = {QStringLiteral("-100,00"), QStringLiteral("0,00"), QStringLiteral("0%")};
                e.total = QStringLiteral("-100,00");
            },
            1,
            [](const auto &r) {
                return !hasRow(r, {QStringLiteral("0"), QStringLiteral("IMPORT_VERMELL"), QStringLiteral("BASE: 21% ")})
                    && hasRow(r, {QStringLiteral("0,00"), QStringLiteral("IMPORT_VERMELL"), QStringLiteral("IVA: 0% ")})
                    && hasRow(
                        r, {QStringLiteral("-100,00"), QStringLiteral("IMPORT_VERMELL"), QStringLiteral("TOTAL: ")});
            }},
        {"nothing stored", [](ShownPurchase &) {}, 0,
            [](const auto &r) {
                // With no record touched there must be no row to reopen the invoice from, and the
                // closing line turns to "resultadoNO" with its own label.
                return std::none_of(r.begin(), r.end(), [](const LogRow &x) {
                    return x.style == QLatin1String("modificar");
                }) && hasRow(r, {QString(34, QChar(0x00B7)), QStringLiteral("resultadoNO"), str(655)});
            }},
    };
    for (const Case &c : cases) {
        // A fresh entry each time, so that the flags one case sets do not reach the next.
        ShownPurchase e = plain();
        c.set(e);
        EXPECT_TRUE(c.holds(purchases::purchaseSummaryRows(e, c.affected))) << c.name;
    }
}

} // namespace
} // namespace purchasestest
