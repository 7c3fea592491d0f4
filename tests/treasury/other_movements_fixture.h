// The other movements' tests: the treasury company with a few cash or bank
// accounts and other accounts of its own, and readers of the rows an entry
// leaves in tesorer.mdb.
#pragma once

#include "treasury/other_movements.h"
#include "treasury_fixture.h"

namespace treasurytest {

class OtherMovementsTest : public TreasuryTest {
protected:
    // entidades.Id of a new cash or bank account.
    qint32 addBank(const QString &name)
    {
        dao::Database db = dao::Database::open(tesorer());
        db.execute(QStringLiteral("INSERT INTO entidades (entidad) VALUES (?)"), {name});
        return static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Id) FROM entidades")).toLong());
    }
    // Otras.Compte of a new other account.
    qint32 addOther(const QString &name)
    {
        dao::Database db = dao::Database::open(testCompany.yearFile("Comptes.mdb"));
        db.execute(QStringLiteral("INSERT INTO Otras (Grup, NomGrup, NomCompte) VALUES (170, 'Otras', ?)"), {name});
        return static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Compte) FROM Otras")).toLong());
    }
    // asiento|data|concepto|Importe|sale tesoreria|sale otra|entra tesoreria|entra otra, by asiento.
    std::vector<std::string> entries() const
    {
        return rows(tesorer(),
            QStringLiteral("SELECT asiento, data, concepto, Importe, cta_sale_tesoreria, cta_sale_otra, "
                           "cta_entra_tesoreria, cta_entra_otra FROM otros_movimientos ORDER BY asiento"));
    }
    // data|entidad|cuenta|Otros|concepto|D|H of the movements of other entries, by Id.
    std::vector<std::string> legs() const
    {
        return rows(tesorer(),
            QStringLiteral(
                "SELECT data, entidad, cuenta, Otros, concepto, D, H FROM movimientos WHERE Otros <> 0 ORDER BY Id"));
    }
    std::vector<std::string> ids(const char *table) const
    {
        return rows(tesorer(), QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(QLatin1String(table)));
    }

    static treasury::OtherMovement entry(const Date &data, const char *concepto, const char *importe, qint32 saleBank,
        qint32 saleOther, qint32 entraBank, qint32 entraOther)
    {
        treasury::OtherMovement m;
        m.data = data;
        m.concepto = QString::fromUtf8(concepto);
        m.Importe = amount(importe);
        m.cta_sale_tesoreria = saleBank;
        m.cta_sale_otra = saleOther;
        m.cta_entra_tesoreria = entraBank;
        m.cta_entra_otra = entraOther;
        return m;
    }
    // A replacing save takes the entry as a window reopened it just now.
    qint32 save(treasury::OtherMovement m, std::optional<qint32> replacing = std::nullopt)
    {
        if (replacing && m.asRead.isEmpty())
            if (const auto read = treasury::readOtherMovement(ctx(), *replacing))
                m.asRead = read->asRead;
        return treasury::saveOtherMovement(ctx(), m, replacing);
    }
};

} // namespace treasurytest
