#include "treasury/window_parts.h"

#include "platform/forms/building.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/text/currency.h"
#include "shell/general.h"
#include "shell/state.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace treasury {

using forms::named;

QLabel *label(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *l = named(new QLabel(parent), name);
    forms::setTwipsGeometry(l, left, top, width, height);
    return l;
}

QLabel *titleLabel(QWidget *parent, int left, int width)
{
    QLabel *title = label(parent, "lbl_titulo_gral", left, 120, width, 375);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    return title;
}

Heading heading(QWidget *parent, QStyle::StandardPixmap icon)
{
    QLabel *image2 = label(parent, "Image2", 120, 120, 600, 600);
    image2->setPixmap(parent->style()->standardIcon(icon).pixmap(32, 32));
    Heading h;
    h.title = titleLabel(parent, 840, 5000);
    h.subtitle = label(parent, "Label2", 840, 480, 5000, 255);
    return h;
}

QToolBar *commandBar(QWidget *parent, int left, int top, int width, int height)
{
    auto *bar = named(new QToolBar(parent), "Toolbar5");
    forms::setTwipsGeometry(bar, left, top, width, height);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

QToolButton *pictureButton(
    QWidget *parent, const char *name, int left, int top, int width, int height, QStyle::StandardPixmap icon)
{
    auto *b = named(new QToolButton(parent), name);
    forms::setTwipsGeometry(b, left, top, width, height);
    b->setIcon(b->style()->standardIcon(icon));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void fillSorted(forms::ComboBox *box, const std::vector<Choice> &choices)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const Choice &c : choices)
        box->addItem(c.text, c.key);
    box->model()->sort(0);
    box->setCurrentIndex(-1);
}

void fillKeepingChoice(forms::ComboBox *box, const std::vector<Choice> &choices)
{
    const bool hadChoice = box->currentIndex() >= 0;
    const qint32 kept = hadChoice ? box->itemValue(box->currentIndex()) : 0;
    const QSignalBlocker quiet(box);
    box->clear();
    for (const Choice &c : choices)
        box->addItem(c.text, c.key);
    box->setCurrentIndex(hadChoice ? box->findData(kept) : -1);
}

QString formatTyped(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return typed;
    const std::optional<text::Currency> amount = text::Currency::tryParse(t);
    return amount ? shell::Format_Import(*amount) : typed;
}

void connectLoggedCommand(QWidget *window, QAction *command, const char *key, std::function<void()> action)
{
    QObject::connect(
        command, &QAction::triggered, window, [name = window->objectName(), key, action = std::move(action)] {
            try {
                action();
            } catch (const std::exception &e) {
                qWarning("velmora: %s: %s failed: %s", qPrintable(name), key, e.what());
            }
        });
}

int openYear()
{
    return shell::app().year.Exercici.toInt();
}

void spanYear(forms::DatePicker *from, forms::DatePicker *to, int year)
{
    for (forms::DatePicker *picker : {from, to}) {
        const QSignalBlocker quiet(picker);
        picker->setMaxDate(text::Date(year, 12, 31));
        picker->setMinDate(text::Date(year, 1, 1));
    }
    const QSignalBlocker quiet1(from), quiet2(to);
    from->setValue(text::Date(year, 1, 1));
    to->setValue(text::Date(year, 12, 31));
}

} // namespace treasury
