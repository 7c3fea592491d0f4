// The register lists every window offers, and a box filled from them that
// keeps its choice by key: accented names in the Spanish order, two parties of
// one name kept apart, a refill that brings the same lines changing nothing.
#include "shell/common/list_fill.h"
#include "shell/common/register_lists.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Each test starts from a company holding names picked to clash: accented capitals, N against Ñ,
// and one customer name stored twice, so a list that mixes up order or identity shows it.
class RegisterLists : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }

    void SetUp() override
    {
        // Comes first because a Qt widget can't be built without an application object, and the
        // refill test builds two.
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        const auto yearDir = testCompany.yearDir();
        // Keys are kept in the order of this list and the tests index by it: keys[3] and keys[6]
        // are the two Peña Hermanos, keys[5] is García. A name put in the middle shifts them all.
        for (const char *name : {"Zapata SL", "Écija Motor", "Álvarez e Hijos", "Peña Hermanos", "Pena Lopez",
                 "Construcciones García SL", "Peña Hermanos"})
            keys.push_back(testsupport::addCustomer(yearDir, {.nom = QString::fromUtf8(name)}));
        testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Ñu Transportes")});
        testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Nube SA")});
    }

    std::vector<qint32> keys;
};

QStringList texts(const std::vector<ListItem> &items)
{
    QStringList out;
    for (const ListItem &i : items)
        out << i.text;
    return out;
}

TEST_F(RegisterLists, NamesComeInTheSpanishOrderAndTwoOfOneNameByKey)
{
    const std::vector<ListItem> clients = clientItems(testCompany.yearContext(), NameCase::Upper);
    // Accents on vowels don't count, so Á sorts as A, but Ñ is a letter after N: PENA LOPEZ
    // precedes PEÑA HERMANOS although L comes after H.
    EXPECT_EQ(texts(clients),
        QStringList({QStringLiteral("ÁLVAREZ E HIJOS"), QStringLiteral("CONSTRUCCIONES GARCÍA SL"),
            QStringLiteral("ÉCIJA MOTOR"), QStringLiteral("PENA LOPEZ"), QStringLiteral("PEÑA HERMANOS"),
            QStringLiteral("PEÑA HERMANOS"), QStringLiteral("ZAPATA SL")}));
    EXPECT_EQ(clients[4].key, keys[3]);
    EXPECT_EQ(clients[5].key, keys[6]);
    EXPECT_EQ(texts(supplierItems(testCompany.yearContext(), NameCase::AsStored)),
        QStringList({QStringLiteral("Nube SA"), QStringLiteral("Ñu Transportes")}));
    EXPECT_EQ(textOfKey(clients, keys[5]), QStringLiteral("CONSTRUCCIONES GARCÍA SL"));
}

TEST_F(RegisterLists, AMissingFileThrowsOrIsToldWithoutThrowing)
{
    store::YearContext ctx = testCompany.yearContext();
    // Only this local context is pointed at a folder that isn't there. The same miss is then met
    // three ways: an exception, a result carrying the failure's text, and a plain empty list.
    ctx.yearDir /= "nowhere";
    EXPECT_THROW(bankItems(ctx, NameCase::AsStored), dao::Error);
    const ListRead r = readBanks(ctx, NameCase::AsStored);
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.failure.isEmpty());
    EXPECT_TRUE(accountItems(ctx, QString(), NameCase::Upper).empty());
}

TEST_F(RegisterLists, ARefillKeepsTheChosenPartyByKey)
{
    std::vector<ListItem> clients = clientItems(testCompany.yearContext(), NameCase::Upper);
    forms::ListBox list;
    forms::ComboBox combo;
    EXPECT_TRUE(fillKeepingKey(&list, clients));
    EXPECT_TRUE(fillKeepingKey(&combo, clients));
    EXPECT_EQ(chosenKey(&list), std::nullopt);
    // A Qt combo selects its first row by itself when filled from empty, so the fill has to leave
    // it unchosen.
    EXPECT_EQ(combo.currentIndex(), -1);

    // The second of two parties of one name.
    list.setListIndex(indexOfKey(&list, keys[6]));
    combo.setCurrentIndex(indexOfKey(&combo, keys[6]));
    QSignalSpy clicks(&list, &QListWidget::itemSelectionChanged);

    EXPECT_FALSE(fillKeepingKey(&list, clients)); // nothing changed: nothing done
    EXPECT_FALSE(fillKeepingKey(&combo, clients));

    // The new first row moves the chosen party from row 5 to 6. A box that kept the row number
    // would now stand on keys[3], whose text is the same.
    clients.insert(clients.begin(), {keys[6] + 100, QStringLiteral("AAA NUEVO")});
    EXPECT_TRUE(fillKeepingKey(&list, clients));
    EXPECT_TRUE(fillKeepingKey(&combo, clients));
    EXPECT_EQ(chosenKey(&list), keys[6]);
    EXPECT_EQ(chosenKey(&combo), keys[6]);
    EXPECT_EQ(clicks.count(), 0);

    // The row number is read from the box but used on the vector, which works only while both hold
    // the same rows, so the erase comes before the refill.
    clients.erase(clients.begin() + indexOfKey(&list, keys[6]));
    fillKeepingKey(&list, clients);
    fillKeepingKey(&combo, clients);
    EXPECT_EQ(chosenKey(&list), std::nullopt); // its row is gone: no other party stands in
    EXPECT_EQ(chosenKey(&combo), std::nullopt);

    combo.setCurrentIndex(0);
    fillUnchosen(&combo, clients);
    EXPECT_EQ(combo.currentIndex(), -1);
}

} // namespace
