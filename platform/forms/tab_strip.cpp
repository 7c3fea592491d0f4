/*
 * Translates between the indexes from 1 of the Tabs collection and those from 0 of QTabBar, and
 * turns currentChanged into selectedItemChanged. A Tabs object holds no more than a pointer to its
 * strip, so the flag that silences the signal lives in the strip.
 */
#include "platform/forms/tab_strip.h"

namespace forms {

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && !m_adding)
            emit selectedItemChanged();
    });
}

int TabStrip::Tabs::count() const
{
    return m_strip->count();
}

int TabStrip::Tabs::add(const QString &caption)
{
    // QTabBar selects the first tab from inside addTab, so the flag must be set before the call.
    m_strip->m_adding = true;
    const int index = m_strip->addTab(caption) + 1;
    m_strip->m_adding = false;
    return index;
}

QString TabStrip::Tabs::caption(int index) const
{
    return index >= 1 && index <= count() ? m_strip->tabText(index - 1) : QString();
}

void TabStrip::Tabs::setCaption(int index, const QString &caption)
{
    if (index >= 1 && index <= count())
        m_strip->setTabText(index - 1, caption);
}

bool TabStrip::Tabs::selected(int index) const
{
    // With no tab selected currentIndex() is -1, which index 0 would match without the lower
    // bound.
    return index >= 1 && m_strip->currentIndex() == index - 1;
}

TabStrip::Item TabStrip::selectedItem() const
{
    const int current = currentIndex();
    if (current < 0)
        return {};
    return {current + 1, tabText(current)};
}

void TabStrip::setSelectedItem(int index)
{
    if (index >= 1 && index <= count())
        setCurrentIndex(index - 1);
}

} // namespace forms
