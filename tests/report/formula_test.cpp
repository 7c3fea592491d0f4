/*
 * Checks how a formula slot of the form name= 'value' is split, and how parsed slots are stored. A
 * table drives both outcomes of parseFormula: a name with its value, or a ReportError for text
 * that does not fit the form. A separate test feeds parsed formulas to FormulaValues, where names
 * are looked up without regard to case.
 */
#include "platform/report/formula.h"
#include "platform/report/report_error.h"

#include <gtest/gtest.h>

using report::ReportError;

namespace {

struct FormulaCase {
    const char *text;
    const char *name; // nullptr: the text is refused
    // Unused when name is nullptr. An empty string is a valid expected value: NIF= '' is accepted.
    const char *value;
};

void PrintTo(const FormulaCase &c, std::ostream *os)
{
    *os << c.text;
}

class FormulaText : public testing::TestWithParam<FormulaCase> { };

TEST_P(FormulaText, KeepsTheValueAsTyped)
{
    const FormulaCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (!c.name) {
        try {
            report::parseFormula(text);
            // FAIL records the failure and returns from the test without throwing a ReportError,
            // so the catch below sees only what parseFormula throws.
            FAIL() << "accepted " << c.text;
        } catch (const ReportError &e) {
            EXPECT_EQ(e.kind(), ReportError::Kind::Formula);
            // The message has to quote the whole refused text, so that the user can tell which
            // slot is wrong.
            EXPECT_TRUE(e.message().contains(text)) << e.what();
        }
        // A refused case must stop here: the parse below would throw again, this time outside the
        // try.
        return;
    }
    const report::Formula f = report::parseFormula(text);
    // Blanks around the name are dropped, so " ivar1 = '21 %' " gives ivar1, but a blank inside it
    // is refused.
    EXPECT_EQ(f.name, QString::fromUtf8(c.name));
    // The value runs from the opening quote to the last one, with inner quotes and blanks kept:
    // 'L'Hospitalet d'Anoia' loses only its outer pair, and '1.234,56 ' keeps its trailing blank.
    EXPECT_EQ(f.value, QString::fromUtf8(c.value));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Slots, FormulaText, testing::Values(
    FormulaCase{"Nom= 'Bodegas Ñandú S.A.'", "Nom", "Bodegas Ñandú S.A."},
    FormulaCase{"Empresa= 'O'Neill S.L.'", "Empresa", "O'Neill S.L."},
    FormulaCase{"Nom= 'L'Hospitalet d'Anoia'", "Nom", "L'Hospitalet d'Anoia"},
    FormulaCase{"base1='1.234,56 '", "base1", "1.234,56 "},
    FormulaCase{"periode= ' Periodo: DESDE MARZO HASTA JUNIO - Todas las facturas'", "periode", " Periodo: DESDE MARZO HASTA JUNIO - Todas las facturas"},
    FormulaCase{"lbl_end_iva3a= ' '", "lbl_end_iva3a", " "},
    FormulaCase{"NIF= ''", "NIF", ""},
    FormulaCase{" ivar1 = '21 %' ", "ivar1", "21 %"},
    FormulaCase{"titol= \"Libro 'A'\"", "titol", "Libro 'A'"},
    FormulaCase{"lbl_factura 'Factura nº: '", nullptr, nullptr},
    FormulaCase{"= 'x'", nullptr, nullptr},
    FormulaCase{"mi nombre= 'x'", nullptr, nullptr},
    FormulaCase{"Nom= Bodegas", nullptr, nullptr},
    FormulaCase{"Nom= 'Bodegas", nullptr, nullptr},
    FormulaCase{"Nom= 'Bodegas' y más", nullptr, nullptr}));
// clang-format on

TEST(FormulaValues, LaterSlotWinsAndNamesIgnoreCase)
{
    // Three spellings of one name are used, so the second set must replace the first entry instead
    // of adding another beside it.
    report::FormulaValues values;
    values.set(report::parseFormula(QStringLiteral("lbl_factura= 'Factura nº: '")));
    values.set(report::parseFormula(QStringLiteral("LBL_FACTURA= 'Proforma nº: '")));
    EXPECT_TRUE(values.contains(QStringLiteral("Lbl_Factura")));
    EXPECT_EQ(values.value(QStringLiteral("lbl_factura")), QStringLiteral("Proforma nº: "));
    EXPECT_FALSE(values.contains(QStringLiteral("lbl_tipus_doc")));
}

} // namespace
