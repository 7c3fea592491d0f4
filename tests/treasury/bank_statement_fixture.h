// The statement's tests: the other movements' company with a bank of its own
// carrying an opening balance, clients and suppliers, and short writers of
// movements.
#pragma once

#include "other_movements_fixture.h"
#include "shell/common/state.h"
#include "store/treasury_db.h"
#include "treasury/bank_statement.h"

namespace treasurytest {

class StatementTest : public OtherMovementsTest {
protected:
    void SetUp() override
    {
        OtherMovementsTest::SetUp();
        // The work table, as the statement window's load makes it.
        ASSERT_TRUE(store::Crea_Movimientos_Extracto(ctx()).empty());
        ASSERT_TRUE(store::Actualiza_Extracto_Contrapartida(ctx()).empty());
        bank = addBank(QStringLiteral("Banco Norte"));
        setOpening(bank, "1000");
    }
    void TearDown() override
    {
        shell::app().year.Moneda = QStringLiteral("Euros");
        OtherMovementsTest::TearDown();
    }
    void setOpening(qint32 account, const char *saldo)
    {
        dao::Database db = dao::Database::open(tesorer());
        db.execute(QStringLiteral("UPDATE entidades SET Saldo = ? WHERE Id = ?"), {amount(saldo), account});
    }
    qint32 client(const char *nom)
    {
        testsupport::Customer c;
        c.nom = QString::fromUtf8(nom);
        return testsupport::addCustomer(yearDir(), c);
    }
    qint32 supplier(const char *nom)
    {
        testsupport::Supplier s;
        s.nom = QString::fromUtf8(nom);
        return testsupport::addSupplier(yearDir(), s);
    }
    // A movement of the bank: D money in, H money out.
    qint32 movement(const Date &data, const char *concepto, const char *d, const char *h,
        std::function<void(testsupport::Movement &)> origin = {})
    {
        testsupport::Movement m;
        m.data = data;
        m.entidad = bank;
        m.concepto = QString::fromUtf8(concepto);
        m.D = amount(d);
        m.H = amount(h);
        if (origin)
            origin(m);
        return testsupport::addMovement(yearDir(), m);
    }
    // Id|data|concepto|contrapartida|D|H|S of the work table, in its order.
    std::vector<std::string> statement() const
    {
        return rows(tesorer(),
            QStringLiteral("SELECT Id, data, concepto, contrapartida, D, H, S FROM movimientos_extracto "
                           "ORDER BY data, Id"));
    }

    qint32 bank = 0;
};

} // namespace treasurytest
