// A party deleted in one program while another saves an entry that names it
// (a sale, a received invoice, a billing document, a disbursement): both at
// once, as two child processes, many rounds. The two never both succeed:
// either the deletion is refused for the entry it finds, or the save is
// refused naming the party it no longer finds; neither runs out of its wait,
// and the register never lacks a party an entry names.
#include "billing/document_save.h"
#include "purchases/disbursements.h"
#include "purchases/purchase_save.h"
#include "registers/parties.h"
#include "sales/invoice_save.h"
#include "shell/common/save_refused.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "store/year_databases.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// One side of a race: a child process that waits for the word to go, runs
// its step and writes what came of it (a letter, then the words told).
class Side {
public:
    Side(const std::function<std::string()> &step, const int (&go)[2])
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(out[0]);
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0)
                _exit(4);
            std::string result;
            try {
                result = step();
            } catch (const std::exception &e) {
                result = std::string("F") + e.what();
            }
            const bool written = write(out[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
            _exit(written ? 0 : 5);
        }
        close(out[1]);
        m_fd = out[0];
    }
    // What the child told, once it ended; "?" when it did not end well.
    std::string result()
    {
        std::string out;
        char buf[512];
        for (ssize_t n; m_fd >= 0 && (n = read(m_fd, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        if (m_fd >= 0)
            close(m_fd);
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "?";
        return out;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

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

TEST_F(PartyRace, APartysDeletionAndASaveNamingItNeverBothSucceed)
{
    const int rounds = roundsAsked(8);
    int deletedFirst = 0, savedFirst = 0;
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        int deletions = 0, saves = 0;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            // A party of its own each round, whose name another party shares no part of.
            const QString name = (road.kind == PartyKind::Customer ? QStringLiteral("Peña Ibérica %1, S.L.")
                                                                   : QStringLiteral("Distribuciones Güell %1"))
                                     .arg(round);
            const qint32 party = addParty(road.kind, name);
            const store::YearContext c = ctx();
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            // The deletion first or the save first, in turns: each may come to its files first.
            const auto deletion = [&] {
                const registers::DeleteResult r = registers::deleteParty(c, road.kind, party);
                if (r.status == registers::DeleteResult::Deleted)
                    return std::string("D");
                if (r.status == registers::DeleteResult::Refused)
                    return std::string("R") + std::to_string(r.message);
                return std::string("F") + r.failure.toStdString();
            };
            const auto save = [&] {
                // The deletion reads the other years' registers before its
                // transaction: the save starts up to a few of those reads
                // later, so that either may take the files first.
                usleep(static_cast<useconds_t>(1000 * (round % 4)));
                try {
                    road.save(c, party, name);
                    return std::string("S");
                } catch (const shell::SaveRefused &e) {
                    return std::string("R") + e.what();
                }
            };
            std::optional<Side> first, second;
            if (round % 2 == 0) {
                first.emplace(deletion, go);
                second.emplace(save, go);
            } else {
                first.emplace(save, go);
                second.emplace(deletion, go);
            }
            close(go[0]);
            close(go[1]); // go
            const std::string a = first->result(), b = second->result();
            const std::string &deleted = round % 2 == 0 ? a : b;
            const std::string &saved = round % 2 == 0 ? b : a;
            ASSERT_FALSE(deleted.empty() || saved.empty());
            // Neither ran out of its wait, nor failed otherwise.
            ASSERT_NE(deleted[0], 'F') << deleted;
            ASSERT_NE(saved[0], 'F') << saved;
            ASSERT_NE(deleted, "?");
            ASSERT_NE(saved, "?");
            const bool wasDeleted = deleted == "D", wasSaved = saved == "S";
            EXPECT_NE(wasDeleted, wasSaved) << "deletion: " << deleted << ", save: " << saved;
            deletions += wasDeleted;
            saves += wasSaved;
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
        std::printf("%s: %d deleted first, %d saved first\n", road.name, deletions, saves);
        deletedFirst += deletions;
        savedFirst += saves;
    }
    // The race was run both ways: some deletions won, some saves.
    if (rounds >= 2) {
        EXPECT_GT(deletedFirst, 0);
        EXPECT_GT(savedFirst, 0);
    }
}

} // namespace
