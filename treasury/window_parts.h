// What the treasury windows build and do alike: controls placed in the twips
// they were drawn in (plain labels, the heading, the command toolbar, the
// small picture buttons), logged commands and the year's dates.
#pragma once

#include "treasury/party_rows.h"

#include <QString>
#include <QStyle>

#include <exception>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class QWidget;

namespace forms {
class DatePicker;
class Form;
}

namespace treasury {

// lbl_titulo_gral: the window's title, bold and four points larger.
QLabel *titleLabel(QWidget *parent, int left, int width);

// Image2 with its icon, lbl_titulo_gral beside it and Label2 under it.
struct Heading {
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
};
Heading heading(QWidget *parent, QStyle::StandardPixmap icon);

// Toolbar5, the window's commands: texts under 16-pixel icons.
QToolBar *commandBar(QWidget *parent, int left, int top, int width, int height);

// A flat picture button that never takes the focus.
QToolButton *pictureButton(
    QWidget *parent, const char *name, int left, int top, int width, int height, QStyle::StandardPixmap icon);

// Runs action on command's trigger; its failure is only logged under the
// window's name and key, and the window stays as it was.
void connectLoggedCommand(QWidget *window, QAction *command, const char *key, std::function<void()> action);

// Text numbers of the treasury windows' failures.
inline constexpr int ReturnedBefore = 9804;
inline constexpr int DraftNotChanged = 9805;
inline constexpr int PortfolioUnreadable = 9806;
inline constexpr int EntryNotDeleted = 9807;
inline constexpr int ReceiptNotReturned = 9809;
inline constexpr int DraftNotPosted = 9810;

// Tells a failure as a critical message in the interface language: the text
// of message, then the file and what happened to it in the user's words. The
// whole failure, the statement the engine refused included, goes to the log
// under the window's name.
void tellFailure(const QWidget *window, int message, const std::exception &e);
void tellFailure(const QWidget *window, const QString &message, const std::exception &e);

// Text numbers of the word on rows of years away: left out of a list, or
// shown and not acted on.
inline constexpr int RowsOfYearAwayLeftOut = 9822;
inline constexpr int RowsOfYearAwayKept = 9823;
// The word of a party's list on the years whose rows it leaves out, their
// register unread: nobody can tell whose they are.
inline constexpr int PartyRowsUnreadClients = 9503;
inline constexpr int PartyRowsUnreadSuppliers = 9504;
// The word of a party's list on the rows of other years it leaves out that
// no party of the open year is, and where they show with their names: %1
// how many for each reason (PartyRowsWhy, joined by "; ").
inline constexpr int PartyRowsOfNobodyClients = 1420;
inline constexpr int PartyRowsOfNobodySuppliers = 1421;
inline constexpr int PartyRowsWhy = 1422; // %1 how many, %2 why (shell::nobodyWhyText())

// The word under a working window's controls (the rows a list leaves out):
// its label as high as its lines need. In the fixed-size mode the window
// grows by what the label needs below the design's client area, so the word
// shows whole, and is back at its design size without one.
void showWordUnder(forms::Form &window, QLabel *label, const QString &word);
// The window's design height, in twips, with the label's word under its controls.
int designHeightWith(forms::Form &window, const QLabel *label);

// Where a year's folder was looked for, as a message names it.
QString lookedAtText(const QString &year);
// The word of a list whose rows of years away are left out (or cannot be
// acted on): message (%1 the year, %2 where its folder was looked for) once
// a year, one a line; empty when there is none.
QString yearsAwayWord(int message, const std::vector<QString> &years);

// The word of a party's list on what it left out: the rows of the years
// whose register was unread (those of told aside: the years away the list
// tells itself) and the rows nobody of the open year is, how many for each
// reason, and where they show named. Empty when none.
QString partyLeftOutWord(const PartyRows &party, const std::vector<QString> &told = {});

// The open year, as a number.
int openYear();
// Both pickers bounded to the year and set to its first and last day, quietly.
void spanYear(forms::DatePicker *from, forms::DatePicker *to, int year);

} // namespace treasury
