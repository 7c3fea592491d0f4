/*
 * Builds the controls that treasury windows share, and words what those windows tell of failures
 * and of rows left out. Failures take two ways: a logged command leaves its failure in the log
 * alone, while the failure message logs the whole error and shows the user a worded one. The texts
 * on rows left out are empty when there is nothing to tell, and the window's height is worked out
 * from the label that carries them.
 */
#include "treasury/window_parts.h"

#include "platform/forms/building.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/error_text.h"
#include "shell/common/state.h"
#include "shell/main_window/window_mode.h"
#include "years/fiscal_year.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace treasury {

using forms::label;

QLabel *titleLabel(QWidget *parent, int left, int width)
{
    QLabel *title = forms::label(parent, "lbl_titulo_gral", left, 120, width, 375);
    forms::setTitleFont(title, title->font().pointSize() + 4);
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
    QToolBar *bar = forms::toolbar(parent, "Toolbar5", Qt::ToolButtonTextUnderIcon);
    forms::setTwipsGeometry(bar, left, top, width, height);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

QToolButton *pictureButton(
    QWidget *parent, const char *name, int left, int top, int width, int height, QStyle::StandardPixmap icon)
{
    auto *b = forms::placed<QToolButton>(parent, name, left, top, width, height);
    b->setIcon(b->style()->standardIcon(icon));
    b->setAutoRaise(true);
    // A click leaves the focus where it was, so the field being edited does not lose it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void connectLoggedCommand(QWidget *window, QAction *command, const char *key, std::function<void()> action)
{
    // The window is the connection's context, so its end also ends the connection. Its name is
    // copied here, while key is kept as a pointer and must outlive the connection, as a literal
    // does.
    QObject::connect(
        command, &QAction::triggered, window, [name = window->objectName(), key, action = std::move(action)] {
            // Qt does not support exceptions leaving a slot, so a std::exception stops here.
            try {
                action();
            } catch (const std::exception &e) {
                qWarning("velmora: %s: %s failed: %s", qPrintable(name), key, e.what());
            }
        });
}

void tellFailure(const QWidget *window, int message, const std::exception &e)
{
    tellFailure(window, strings::str(message), e);
}

void tellFailure(const QWidget *window, const QString &message, const std::exception &e)
{
    qWarning("velmora: %s: %s", qPrintable(window ? window->objectName() : QString()), e.what());
    forms::MsgBox(message + QStringLiteral("\n\n") + shell::errorText(e), forms::vbCritical);
}

QString lookedAtText(const QString &year)
{
    return text::pathText(shell::lookedAtFor(shell::app().company.companyDir(), year));
}

int designHeightWith(forms::Form &window, const QLabel *label)
{
    if (label->text().isEmpty())
        return shell::kWorkingHeightTwips;
    // What the frame takes around the window (its title and borders), and a
    // line's spacing under the word.
    const int around = std::max(0, window.frameWidget()->height() - window.height());
    // With a design of 500 pixels and 30 of frame, the client area is 470. A label whose last
    // pixel row is 479, with a descent of 4, needs 484, so the window grows by 14.
    const int client = forms::twipsToPixels(shell::kWorkingHeightTwips) - around;
    const int needed = label->geometry().bottom() + 1 + label->fontMetrics().descent();
    // A label that ends above the client's foot adds nothing: the result is never below the design
    // height.
    return shell::kWorkingHeightTwips + forms::pixelsToTwips(std::max(0, needed - client));
}

void showWordUnder(forms::Form &window, QLabel *label, const QString &word)
{
    // The text goes in first because heightForWidth() measures it, and the label is resized before
    // designHeightWith() reads its geometry.
    label->setText(word);
    if (!word.isEmpty())
        label->resize(label->width(), label->heightForWidth(label->width()));
    shell::keepDesignSize(window.frameWidget(), designHeightWith(window, label));
}

QString yearsAwayWord(int message, const std::vector<QString> &years)
{
    QStringList lines;
    // Both values go in with one arg() call, so a percent sign and digit in a folder's path is not
    // taken for a placeholder.
    for (const QString &year : years)
        lines << strings::str(message).arg(year, lookedAtText(year));
    return lines.join(QLatin1Char('\n'));
}

QString partyLeftOutWord(const PartyRows &party, const std::vector<QString> &told)
{
    const bool clients = partyKind(party.side()) == shell::PartyKind::Client;
    std::vector<QString> unread = party.unread();
    // Years the caller already tells are dropped, so none is told twice.
    std::erase_if(unread, [&](const QString &y) { return std::find(told.begin(), told.end(), y) != told.end(); });
    QStringList words {yearsAwayWord(clients ? PartyRowsUnreadClients : PartyRowsUnreadSuppliers, unread)};
    if (party.nobody() > 0) {
        QStringList why;
        for (const auto &[reason, rows] : party.nobodyBy())
            why << strings::str(PartyRowsWhy)
                       .arg(QString::number(rows),
                           shell::nobodyWhyText(partyKind(party.side()), reason, QString::number(openYear())));
        words << strings::str(clients ? PartyRowsOfNobodyClients : PartyRowsOfNobodySuppliers)
                     .arg(why.join(QStringLiteral("; ")));
    }
    // The first word is empty when no year is left unread, and would otherwise leave a blank line.
    words.removeAll(QString());
    return words.join(QLatin1Char('\n'));
}

int openYear()
{
    // toInt() gives 0 when the year's text is not a number.
    return shell::app().year.Exercici.toInt();
}

void spanYear(forms::DatePicker *from, forms::DatePicker *to, int year)
{
    for (forms::DatePicker *picker : {from, to}) {
        const QSignalBlocker quiet(picker);
        picker->setMaxDate(text::Date(year, 12, 31));
        picker->setMinDate(text::Date(year, 1, 1));
    }
    // The loop's blockers ended with each pass. These keep listeners from seeing one new end of
    // the range beside an old one.
    const QSignalBlocker quiet1(from), quiet2(to);
    from->setValue(text::Date(year, 1, 1));
    to->setValue(text::Date(year, 12, 31));
}

} // namespace treasury
