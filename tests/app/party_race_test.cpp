// A party deleted in one program while another saves an entry that names it
// (a sale, a received invoice, a billing document, a disbursement), as two
// child processes. Each order is forced, not hoped for: the deletion held
// inside its transaction, at its commit, while the save begins, and the
// save held so while the deletion begins; then both let go at once. The two
// never both succeed: the deletion first, the save is refused naming the
// party it no longer finds; the save first, the deletion is refused for the
// entry it finds; and the register never lacks a party an entry names.
// Each round also lets both go at once, whoever comes first.
#include "billing/document_save.h"
#include "purchases/disbursements.h"
#include "purchases/purchase_save.h"
#include "registers/parties.h"
#include "sales/invoice_save.h"
#include "shell/common/save_refused.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "store/year_databases.h"
#include "tests/app/held_commit.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using heldtest::Side;
using registers::PartyKind;
using store::DbFile;
using text::Currency;
using text::Date;

// Rounds of each race: a few in the suite, more when asked for.
int roundsAsked(int fallback)
{
    const QByteArray asked = qgetenv("VELMORA_SOAK_ROUNDS");
    bool ok = false;
    const int n = asked.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

// A road that saves an entry naming a party.
struct Road {
    const char *name;
    PartyKind kind;
    // Saves the entry of the party (number, name); its rows named by the party, counted.
    std::function<void(const store::YearContext &, qint32, const QString &)> save;
    DbFile file;
    const char *rowsOf; // a count of the rows naming the party, its number bound
};

class PartyRace : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        billing::registerSaveRoutines();
        billing::Verifica_Numeracio(ctx(), 2008);
    }
    void TearDown() override
    {
        shell::clearDocumentRoutines();
        CompanyTest::TearDown();
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }

    qint64 count(DbFile f, const char *sql, qint32 party) const
    {
        return dao::Database::open(store::dbFilePath(ctx(), f)).scalar(QString::fromUtf8(sql), {party}).toLong();
    }
    bool inRegister(PartyKind kind, qint32 party) const
    {
        return count(DbFile::gest,
                   kind == PartyKind::Customer ? "SELECT count(*) FROM Clients WHERE client = ?"
                                               : "SELECT count(*) FROM Proveidors WHERE proveidor = ?",
                   party)
            > 0;
    }
    qint32 addParty(PartyKind kind, const QString &name) const
    {
        if (kind == PartyKind::Customer) {
            testsupport::Customer c;
            c.nom = name;
            c.NIF = QStringLiteral("B16161616");
            return testsupport::addCustomer(testCompany.yearDir(), c);
        }
        testsupport::Supplier s;
        s.nom = name;
        return testsupport::addSupplier(testCompany.yearDir(), s);
    }
};

sales::IssuedInvoice sale(qint32 client, const QString &name)
{
    sales::IssuedInvoice inv;
    inv.numbering = sales::InvoiceNumbering {true, 2008, true};
    inv.data = Date(2008, 5, 6);
    inv.client = client;
    inv.nomClient = name;
    inv.total = Currency::fromUnits(121);
    inv.base[0] = Currency::fromUnits(100);
    inv.iva[0] = Currency::fromUnits(21);
    inv.treasury = true; // owed: a receivable in the portfolio
    return inv;
}

shell::DocumentToSave document(shell::DocumentKind kind, qint32 client, const QString &name)
{
    shell::DocumentToSave doc;
    doc.kind = kind;
    doc.client = client;
    doc.clientName = name;
    doc.fecha = Date(2008, 5, 6);
    return doc;
}

const Road kRoads[] = {
    {"sale with its document", PartyKind::Customer,
        [](const store::YearContext &ctx, qint32 party, const QString &name) {
            sales::saveSalesEntry(
                ctx, QStringLiteral("2008"), sale(party, name), document(shell::DocumentKind::Invoice, party, name));
        },
        DbFile::FrasOUT, "SELECT count(*) FROM FrasOut WHERE Client = ?"},
    {"received invoice", PartyKind::Supplier,
        [](const store::YearContext &ctx, qint32 party, const QString &name) {
            purchases::PurchaseRecord r;
            r.data = Date(2008, 6, 3);
            r.Proveidor = party;
            r.NomProveidor = name;
            r.number = QStringLiteral("F-77");
            r.TOTAL = Currency::fromUnits(58);
            r.Vencimiento = Date(2008, 7, 3);
            purchases::SaveSettings settings;
            settings.treasury = true;
            settings.Exercici = QStringLiteral("2008");
            purchases::savePurchase(ctx, settings, r);
        },
        DbFile::FrasIN, "SELECT count(*) FROM FrasIN WHERE Proveidor = ?"},
    {"delivery note", PartyKind::Customer,
        [](const store::YearContext &ctx, qint32 party, const QString &name) {
            sales::saveSalesEntry(
                ctx, QStringLiteral("2008"), std::nullopt, document(shell::DocumentKind::DeliveryNote, party, name));
        },
        DbFile::fact, "SELECT count(*) FROM documentos WHERE Client = ?"},
    {"disbursement", PartyKind::Supplier,
        [](const store::YearContext &ctx, qint32 party, const QString &name) {
            purchases::Disbursement d;
            d.data = Date(2008, 6, 4);
            d.Proveidor = party;
            d.NomProveidor = name;
            d.TOTAL = Currency::fromUnits(30);
            d.descripcio = QStringLiteral("-");
            d.entidad = 1;
            purchases::saveDisbursement(ctx, d, true, std::nullopt);
        },
        DbFile::Supl, "SELECT count(*) FROM Suplidos WHERE Proveidor = ? AND Tipus = 'S'"},
};

// Which side is let go to commit first, or neither held.
enum class Order { DeletionFirst, SaveFirst, AtOnce };

TEST_F(PartyRace, APartysDeletionAndASaveNamingItNeverBothSucceed)
{
    const int rounds = roundsAsked(1);
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        for (int round = 0; round < rounds; ++round)
            for (const Order order : {Order::DeletionFirst, Order::SaveFirst, Order::AtOnce}) {
                const char *const orderName[] = {"the deletion first", "the save first", "both at once"};
                SCOPED_TRACE(orderName[int(order)]);
                SCOPED_TRACE(round);
                // A party of its own each race, whose name another party shares no part of.
                const QString name = (road.kind == PartyKind::Customer ? QStringLiteral("Peña Ibérica %1-%2, S.L.")
                                                                       : QStringLiteral("Distribuciones Güell %1-%2"))
                                         .arg(round)
                                         .arg(int(order));
                const qint32 party = addParty(road.kind, name);
                const store::YearContext c = ctx();
                const auto deletion = [&] {
                    const registers::DeleteResult r = registers::deleteParty(c, road.kind, party);
                    if (r.status == registers::DeleteResult::Deleted)
                        return std::string("D");
                    if (r.status == registers::DeleteResult::Refused)
                        return std::string("R") + std::to_string(r.message);
                    return std::string("F") + r.failure.toStdString();
                };
                const auto save = [&] {
                    try {
                        road.save(c, party, name);
                        return std::string("S");
                    } catch (const shell::SaveRefused &e) {
                        return std::string("R") + e.what();
                    }
                };
                // The first holds its commit, its transaction open, while the
                // second begins; then it commits, and the second goes on.
                const char *const registerFile = "gest.mdb";
                const char *const entryFile = store::dbFileInfo(road.file).name;
                std::optional<Side> deleter, saver;
                Side *first = nullptr, *second = nullptr;
                if (order == Order::SaveFirst) {
                    saver.emplace(save, entryFile);
                    first = &*saver;
                } else {
                    deleter.emplace(deletion, order == Order::DeletionFirst ? registerFile : nullptr);
                    first = &*deleter;
                }
                if (order != Order::AtOnce) {
                    first->ask('g');
                    ASSERT_TRUE(first->said('b'));
                    ASSERT_TRUE(first->said('p')) << "it ended without its commit: " << first->result();
                }
                if (order == Order::SaveFirst) {
                    deleter.emplace(deletion);
                    second = &*deleter;
                } else {
                    saver.emplace(save);
                    second = &*saver;
                }
                if (order == Order::AtOnce)
                    first->ask('g');
                second->ask('g');
                ASSERT_TRUE(second->said('b'));
                if (order != Order::AtOnce)
                    first->ask('c');
                const std::string deleted = deleter->result(), saved = saver->result();
                ASSERT_FALSE(deleted.empty() || saved.empty());
                // Neither ran out of its wait, nor failed otherwise.
                ASSERT_NE(deleted[0], 'F') << deleted;
                ASSERT_NE(saved[0], 'F') << saved;
                ASSERT_NE(deleted, "?");
                ASSERT_NE(saved, "?");
                const bool wasDeleted = deleted == "D", wasSaved = saved == "S";
                EXPECT_NE(wasDeleted, wasSaved) << "deletion: " << deleted << ", save: " << saved;
                if (order == Order::DeletionFirst) {
                    EXPECT_TRUE(wasDeleted) << deleted;
                }
                if (order == Order::SaveFirst) {
                    EXPECT_TRUE(wasSaved) << saved;
                }
                if (wasDeleted) {
                    // The save was told which party is gone, by its name and number.
                    const QString told = QString::fromStdString(saved.substr(1));
                    EXPECT_EQ(told,
                        strings::str(road.kind == PartyKind::Customer ? 1445 : 1446).arg(name, QString::number(party)));
                }
                // The register has every party an entry names.
                EXPECT_EQ(inRegister(road.kind, party), !wasDeleted);
                EXPECT_EQ(count(road.file, road.rowsOf, party), wasSaved ? 1 : 0);
            }
    }
}

} // namespace
