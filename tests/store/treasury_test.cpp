// The treasury set-up: its files and tables, the seed rows in either
// language, a second run, and where it stops.
#include "store_fixture.h"

#include "store/treasury_db.h"
#include "store/upgrade.h"

using namespace store;
using storetest::StoreTest;
namespace fs = std::filesystem;

namespace {

QStringList rows(const fs::path &file, const QString &sql)
{
    dao::Database db = dao::Database::open(file);
    QStringList out;
    for (dao::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
        QStringList cols;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cols << rs.field(i).toString();
        out << cols.join(u'|');
    }
    return out;
}

const QString kOtras
    = QStringLiteral("SELECT Compte, Grup, NomGrup, NomCompte, Tipus, Saldo FROM Otras ORDER BY Compte");

class StoreTreasuryTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        createYear();
    }
};

TEST_F(StoreTreasuryTest, SetUpMakesTheFilesAndSeedsTheAccounts)
{
    EXPECT_NO_FAILURES(Crea_Tesoreria(context(false, true)));
    dao::Database tesorer = dao::Database::open(yearFile("tesorer.mdb"));
    EXPECT_EQ(storetest::tableNames(tesorer).join(u' '), QStringLiteral("entidades movimientos otros_movimientos"));
    dao::Database cartera = dao::Database::open(companyFile("cartera.mdb"));
    // A portfolio made now notes from the start what moves the years' closes,
    // and which years the company has.
    EXPECT_EQ(
        storetest::tableNames(cartera).join(u' '), QStringLiteral("cartera saldos_por_llevar ejercicios_empresa"));

    EXPECT_EQ(rows(yearFile("tesorer.mdb"),
                  QStringLiteral("SELECT Id, Grup, entidad, Debe, Haber, Saldo, ccc FROM entidades")),
        QStringList {QStringLiteral("1|570|Caja efectivo|0|0|0|")});
    EXPECT_EQ(rows(yearFile("Comptes.mdb"), kOtras),
        (QStringList {QStringLiteral("1|170|Otras|Deudas con entidades de crédito|P|0"),
            QStringLiteral("2|475|Otras|Pago deudas administraciones públicas|P|0"),
            QStringLiteral("3|550|Otras|Cuenta personal del titular|P|0")}));
    dao::Database gest = dao::Database::open(yearFile("gest.mdb"));
    for (const char *t : {"Clients", "Proveidors"})
        EXPECT_EQ(gest.fields(QString::fromLatin1(t)).back().name, QStringLiteral("saldo"));
}

TEST_F(StoreTreasuryTest, SeedsFollowTheInterfaceLanguage)
{
    YearContext ctx = context(false, true);
    ctx.str = storetest::catalanText;
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_EQ(rows(yearFile("tesorer.mdb"), QStringLiteral("SELECT entidad FROM entidades")),
        QStringList {QStringLiteral("Caixa efectiu")});
    EXPECT_EQ(rows(yearFile("Comptes.mdb"), QStringLiteral("SELECT NomGrup, NomCompte FROM Otras ORDER BY Compte")),
        (QStringList {QStringLiteral("Altres|Deutes amb entitats de crèdit"),
            QStringLiteral("Altres|Pagament administracions públiques"),
            QStringLiteral("Altres|Compte personal del titular")}));
}

// The seeds depend on emptiness alone: run again, nothing is added; a table
// emptied by the user gets its defaults back; one account of the user's own
// keeps the defaults out.
TEST_F(StoreTreasuryTest, SeedsGoOnlyIntoEmptyTables)
{
    const YearContext ctx = context(false, true);
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    const std::string once = dump();
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_EQ(dump(), once);

    {
        dao::Database t = dao::Database::open(yearFile("tesorer.mdb"));
        t.execute(QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (572, 'Banco')"));
        t.execute(QStringLiteral("DELETE FROM entidades"));
        dao::Database c = dao::Database::open(yearFile("Comptes.mdb"));
        c.execute(QStringLiteral("DELETE FROM Otras"));
        c.execute(QStringLiteral(
            "INSERT INTO Otras (Grup, NomGrup, NomCompte, Tipus) VALUES (173, 'Otras', 'Préstamo', 'P')"));
    }
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_EQ(rows(yearFile("tesorer.mdb"), QStringLiteral("SELECT Id, entidad FROM entidades")),
        QStringList {QStringLiteral("3|Caja efectivo")});
    EXPECT_EQ(rows(yearFile("Comptes.mdb"), QStringLiteral("SELECT NomCompte FROM Otras")),
        QStringList {QStringLiteral("Préstamo")});
}

// Each part relies on the one before, so the set-up stops at its first
// failure and says where; the next set-up completes what is missing.
TEST_F(StoreTreasuryTest, SetUpStopsAtItsFirstFailure)
{
    const YearContext ctx = context(false, true);
    fs::rename(yearFile("gest.mdb"), yearFile("gest.keep"));
    const Failures f = Crea_Tesoreria(ctx);
    ASSERT_EQ(f.size(), 1u) << storetest::describe(f);
    EXPECT_EQ(f[0].routine, QStringLiteral("Actualiza_Clients_Saldo"));
    EXPECT_EQ(rows(yearFile("tesorer.mdb"), QStringLiteral("SELECT entidad FROM entidades")).size(), 1);
    EXPECT_FALSE(dao::Database::open(yearFile("Comptes.mdb")).tableExists(QStringLiteral("Otras")));

    fs::rename(yearFile("gest.keep"), yearFile("gest.mdb"));
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_EQ(rows(yearFile("Comptes.mdb"), kOtras).size(), 3);
}

// The three other accounts go in together: a text the table refuses leaves
// none of them, and the next set-up seeds all three.
TEST_F(StoreTreasuryTest, OtherAccountsAreSeededWholeOrNotAtAll)
{
    YearContext ctx = context(false, true);
    ctx.str = [](int n) { return n == kTextPublicDebts ? QString(41, u'x') : storetest::spanishText(n); };
    const Failures f = Crea_Tesoreria(ctx);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].routine, QStringLiteral("Crea_Tesoreria"));
    EXPECT_TRUE(rows(yearFile("Comptes.mdb"), kOtras).isEmpty());

    ctx.str = storetest::spanishText;
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_EQ(rows(yearFile("Comptes.mdb"), kOtras).size(), 3);
}

// Seed texts are bound values: an apostrophe is stored as it stands.
TEST_F(StoreTreasuryTest, SeedTextsAreStoredAsGiven)
{
    YearContext ctx = context(false, true);
    ctx.str = [](int n) {
        return n == kTextCashAccount ? QStringLiteral("Caixa d'efectiu'); --") : storetest::catalanText(n);
    };
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_EQ(rows(yearFile("tesorer.mdb"), QStringLiteral("SELECT entidad FROM entidades")),
        QStringList {QStringLiteral("Caixa d'efectiu'); --")});
}

// The statement window's steps: the table is made when missing and then gets
// its counterpart field.
TEST_F(StoreTreasuryTest, StatementTableIsMadeAndCompleted)
{
    const YearContext ctx = context(false, true);
    EXPECT_NO_FAILURES(Crea_Tesoreria(ctx));
    EXPECT_NO_FAILURES(Crea_Movimientos_Extracto(ctx));
    EXPECT_NO_FAILURES(Actualiza_Extracto_Contrapartida(ctx));
    const TableLayout &l = tableLayout(u"movimientos_extracto");
    expectTable(yearFile("tesorer.mdb"), l, l.currentFields(), l.currentIndexes());
    // Two rows with the same movement number are accepted: the index is not unique.
    dao::Database db = dao::Database::open(yearFile("tesorer.mdb"));
    db.execute(QStringLiteral("INSERT INTO movimientos_extracto (Id) VALUES (7)"));
    EXPECT_NO_THROW(db.execute(QStringLiteral("INSERT INTO movimientos_extracto (Id) VALUES (7)")));
}

} // namespace
