// The tab strip: tabs by their index from 1, SelectedItem, and its Click when
// the selected tab changes, by the user or by code.
#include "platform/forms/tab_strip.h"

#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace forms;

TEST(TabStrip, TabsFromOneAndAClickForEachChange)
{
    test::ensureApplication();
    Form host;
    auto *strip = new TabStrip(&host);
    strip->setObjectName(QStringLiteral("TabStrip1"));
    int clicks = 0;
    host.events(strip).click = [&] { ++clicks; };
    EXPECT_EQ(strip->selectedItem().index, 0);

    auto tabs = strip->tabs();
    EXPECT_EQ(tabs.add(QStringLiteral("Pendiente cobrar")), 1);
    EXPECT_EQ(tabs.add(QStringLiteral("Pendiente pagar")), 2);
    EXPECT_EQ(tabs.add(QStringLiteral("Listados")), 3);
    EXPECT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.caption(2), QStringLiteral("Pendiente pagar"));
    EXPECT_EQ(tabs.caption(0), QString());
    EXPECT_EQ(tabs.caption(4), QString());
    tabs.setCaption(3, QStringLiteral("Informes"));
    EXPECT_EQ(strip->tabText(2), QStringLiteral("Informes"));
    // The first tab is selected as it comes, without a Click.
    EXPECT_EQ(strip->selectedItem().index, 1);
    EXPECT_EQ(strip->selectedItem().caption, QStringLiteral("Pendiente cobrar"));
    EXPECT_EQ(clicks, 0);

    strip->setSelectedItem(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(tabs.selected(2));
    EXPECT_FALSE(tabs.selected(1));
    EXPECT_EQ(strip->selectedItem().caption, QStringLiteral("Pendiente pagar"));
    strip->setSelectedItem(2); // no change, no Click
    strip->setSelectedItem(0);
    strip->setSelectedItem(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(strip->selectedItem().index, 2);

    host.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    EXPECT_EQ(strip->selectedItem().index, 3);
    EXPECT_EQ(clicks, 2); // once, though the mouse clicked it too
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    EXPECT_EQ(clicks, 2);
}
