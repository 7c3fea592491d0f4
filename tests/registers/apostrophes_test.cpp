// Names the older books and the template charts hold with "´" meet the same
// names typed with an apostrophe (or pasted with the typographic one): every
// register's duplicate check refuses them, and its list's type-ahead search
// finds them.
#include "registers_fixture.h"

#include "platform/forms/controls.h"
#include "registers/accounts.h"
#include "registers/cash_accounts.h"
#include "registers/other_accounts.h"
#include "registers/parties.h"
#include "registers/references.h"

using namespace registers;
using registerstest::RegistersTest;

namespace {

// Puts the same names through every register listed here, each reduced to one function that saves
// a new name and one that reads its list. The single test stores a name with one apostrophe mark,
// types it again with another and expects a refusal, then searches the list by its first letters.
// A new register joins by adding an entry to registersUnderTest.
struct Register {
    const char *name;
    std::function<SaveResult(const store::YearContext &, const QString &)> addNew;
    std::function<std::vector<shell::ListItem>(const store::YearContext &)> lines;
};

// Found by position, so it depends on the order of the options; at() throws if the list is
// shorter.
const AccountGroupOption &serveis()
{
    return accountGroupOptions().at(2);
}

std::vector<Register> registersUnderTest()
{
    // kind is captured by value because the inner function is kept in the table after this call
    // has returned, when a reference would dangle.
    auto party = [](PartyKind kind) {
        return [kind](const store::YearContext &ctx, const QString &nom) {
            PartyRecord r;
            r.nom = nom;
            return saveParty(ctx, kind, r, true);
        };
    };
    return {
        {"customers", party(PartyKind::Customer),
            [](const store::YearContext &ctx) { return shell::clientItems(ctx, shell::NameCase::Upper); }},
        {"suppliers", party(PartyKind::Supplier),
            [](const store::YearContext &ctx) { return shell::supplierItems(ctx, shell::NameCase::Upper); }},
        {"accounts",
            [](const store::YearContext &ctx, const QString &nom) {
                return saveAccount(ctx, serveis(), {0, 0, {}, nom, QStringLiteral("Serveis exteriors")}, true);
            },
            [](const store::YearContext &ctx) {
                return shell::accountItems(ctx, serveis().table, shell::NameCase::Upper);
            }},
        {"other accounts",
            [](const store::YearContext &ctx, const QString &nom) {
                return saveOtherAccount(ctx, {0, nom, {}, QStringLiteral("P"), 171, QStringLiteral("Deutes")}, true);
            },
            [](const store::YearContext &ctx) {
                return shell::accountItems(ctx, QStringLiteral("Otras"), shell::NameCase::Upper);
            }},
        {"cash and bank accounts",
            [](const store::YearContext &ctx, const QString &nom) {
                return saveCashAccount(ctx, {0, nom, {}, {}, kGroupBanks}, true);
            },
            [](const store::YearContext &ctx) { return shell::bankItems(ctx, shell::NameCase::Upper); }},
        {"product references",
            [](const store::YearContext &ctx, const QString &nom) {
                // Every reference gets the same description, and different names are still saved,
                // so it is the name that the duplicate check compares.
                return saveReference(ctx, {0, nom, QStringLiteral("Descripció"), {}}, true);
            },
            referenceLines},
    };
}

class Apostrophes : public RegistersTest { };

TEST_F(Apostrophes, EveryRegisterMeetsANameWhicheverApostropheItIsWrittenWith)
{
    // The marks are crossed: the acute accent is stored and the other two typed, then the plain
    // one is stored and the accent typed. Capitals vary too.
    struct Case {
        const char *stored, *typed, *searched;
    } cases[] = {
        {"Material d\u00B4oficina", "Material d'oficina", "material d'o"},
        {"Ca l\u00B4Aleix", "CA L\u2019ALEIX", "ca l'"},
        {"Cal D'Ors", "cal d\u00B4ors", "CAL D\u00B4O"},
    };
    for (const Register &reg : registersUnderTest()) {
        SCOPED_TRACE(reg.name);
        // A new year for each register: with the treasury on, accounts and other accounts share
        // one check of descriptions, so names left by the first would refuse the second's.
        reopenYear(true, true);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.stored);
            ASSERT_TRUE(reg.addNew(ctx, QString::fromUtf8(c.stored)).saved());
            const SaveResult again = reg.addNew(ctx, QString::fromUtf8(c.typed));
            EXPECT_EQ(again.status, SaveResult::Refused);
            EXPECT_EQ(again.message, 6843);

            const std::vector<shell::ListItem> lines = reg.lines(ctx);
            const int found = forms::findPrefix(
                static_cast<int>(lines.size()), [&](int i) { return lines[static_cast<std::size_t>(i)].text; },
                QString::fromUtf8(c.searched), -1);
            // Must stop here on failure, since a negative index cast to size_t would read far
            // outside the list.
            ASSERT_GE(found, 0) << "no line begins with " << c.searched;
            // The search treats the marks alike but the line keeps the one stored. Both sides are
            // put in capitals, so only the letters and the mark count.
            EXPECT_EQ(lines[static_cast<std::size_t>(found)].text.toUpper(), QString::fromUtf8(c.stored).toUpper());
        }
    }
}

} // namespace
