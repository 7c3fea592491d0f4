/*
 * Keeps the text of each panel in an array and, when built on a status bar, mirrors it into labels
 * that belong to the bar. Panel numbers start at 1 and array slots at 0, so each access subtracts
 * one after a range check. Writers reach the current set through statusPanels(), which follows a
 * plain pointer that owns nothing; the destructor withdraws the set so that the pointer does not
 * dangle.
 */
#include "platform/forms/status_panels.h"

#include "platform/text/date.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <array>

namespace forms {

namespace {

StatusPanels *&installed()
{
    static StatusPanels *panels = nullptr;
    return panels;
}

} // namespace

struct StatusPanels::Private {
    std::array<QString, 4> texts;
    std::array<QPointer<QLabel>, 4> labels;
};

StatusPanels::StatusPanels()
    : d(std::make_unique<Private>())
{
    d->texts[Today - 1] = text::Date::today().toDisplay();
}

StatusPanels::StatusPanels(QStatusBar *bar)
    : StatusPanels()
{
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("Barra%1").arg(i + 1));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The hint and status panels share what the year and date leave.
        if (i < 2)
            bar->addWidget(label, i == 0 ? 3 : 2);
        else
            bar->addPermanentWidget(label);
        d->labels[static_cast<std::size_t>(i)] = label;
    }
    setText(Today, d->texts[Today - 1]);
    auto *timer = new QTimer(bar);
    // The tick writes the label alone and leaves the stored text at the date of construction. The
    // label is captured as a QPointer, so a tick after its deletion does nothing.
    QObject::connect(timer, &QTimer::timeout, bar, [label = d->labels[Today - 1]] {
        if (label)
            label->setText(text::Date::today().toDisplay());
    });
    timer->start(60 * 1000);
}

StatusPanels::~StatusPanels()
{
    // A set destroyed after another was installed must leave that other one in place.
    if (&statusPanels() == this)
        installStatusPanels(nullptr);
}

void StatusPanels::setText(int panel, const QString &text)
{
    if (panel < 1 || panel > 4)
        return;
    const auto i = static_cast<std::size_t>(panel - 1);
    d->texts[i] = text;
    if (d->labels[i])
        d->labels[i]->setText(text);
}

QString StatusPanels::text(int panel) const
{
    if (panel < 1 || panel > 4)
        return {};
    const auto i = static_cast<std::size_t>(panel - 1);
    // After midnight only the label has the new date, so it is asked before the stored text.
    if (panel == Today && d->labels[i])
        return d->labels[i]->text();
    return d->texts[i];
}

void StatusPanels::clear()
{
    for (int panel : {Hint, Status, FiscalYear})
        setText(panel, QString());
}

StatusPanels &statusPanels()
{
    static StatusPanels standIn;
    return installed() ? *installed() : standIn;
}

void installStatusPanels(StatusPanels *panels)
{
    installed() = panels;
}

} // namespace forms
