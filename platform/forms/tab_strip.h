// TabStrip: the tab strip of the windows, on QTabBar, its tabs counted from 1
// as the windows address them (tabs().caption(1) is the first tab). Its Click
// (events(strip).click) runs whenever the selected tab changes, by the user or
// by code, but not when adding the first tab selects it.
#pragma once

#include <QString>
#include <QTabBar>

namespace forms {

class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    // The strip's Tabs collection.
    class Tabs {
    public:
        int count() const;
        // Adds a tab after the others; returns its index.
        int add(const QString &caption);
        // "" outside 1 to count.
        QString caption(int index) const;
        void setCaption(int index, const QString &caption);
        bool selected(int index) const;

    private:
        friend class TabStrip;
        explicit Tabs(TabStrip *strip)
            : m_strip(strip)
        {
        }
        TabStrip *m_strip;
    };
    Tabs tabs() { return Tabs(this); }

    // SelectedItem: the selected tab; index 0 and no caption while there is none.
    struct Item {
        int index = 0;
        QString caption;
    };
    Item selectedItem() const;
    // Selects the tab of that index; outside 1 to count nothing changes.
    void setSelectedItem(int index);

signals:
    void selectedItemChanged();

private:
    bool m_adding = false;
};

} // namespace forms
