// What the listing windows do alike: Escape closes the window, F1 opens its
// help page, the mouse over the window clears the status bar's hint, closing
// hides the window with a word in the status bar while it goes; the result
// grid opens a row on Enter and deletes it on Delete, the date pickers keep to
// the open year, the heading row looks the same, and a failed search is said
// in the status bar.
#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

namespace forms {
class DatePicker;
class FlexGrid;
class Form;
}

namespace shell {

// Key preview on and the window's own handlers: Escape (swallowed) runs close,
// F1 opens helpTopic maximised, any other key let go goes to otherKeyUp.
void wireListingKeys(forms::Form *form, const QString &helpTopic, std::function<void()> close,
    std::function<void(int &KeyCode)> otherKeyUp = {});

// Hides the window, saying so in the status bar meanwhile; a failure is trapped.
void closeListing(forms::Form *form);

// The result grid's keys: a double click or Enter (swallowed) runs open,
// Delete (swallowed) runs remove.
void wireListingGrid(
    forms::Form *form, forms::FlexGrid *grid, std::function<void()> open, std::function<void()> remove);

// The pickers take only the dates of the year.
void limitToYear(std::initializer_list<forms::DatePicker *> pickers, int year);

// Heading cell col of the grid's first row: the title, bold and centred, white on red.
void setHeading(forms::FlexGrid *grid, int col, const QString &title);

// The text of column col in the current row, trimmed; "" on the heading row,
// past the last row, or while the grid is hidden (no results).
QString currentListedText(const forms::FlexGrid *grid, int col);

// The user's place in a grid, kept through a refill of its rows: the
// current row by its key (the text of a column, never its position, which
// rows added or gone above it move), the current column and the first row
// in view.
class GridPlace {
public:
    GridPlace(const forms::FlexGrid *grid, int keyColumn);
    // The key of the current row; "" on a fixed row or with none current.
    const QString &key() const { return m_key; }
    // The row of the key made current again, the view scrolled as it was
    // while that row stays in it; false, and nothing moved, where no row
    // holds the key.
    bool restore(forms::FlexGrid *grid) const;

private:
    int m_keyColumn;
    QString m_key;
    int m_column = 0;
    int m_topRow = 0;
};

// Runs search; when it throws, the window is said to show less than there is
// (tellIncompleteRead), that text goes to lastError and false is returned.
// Every activation searches, so there is no box; a success takes back what
// an earlier failure left in the status bar.
bool searchReportingFailure(QString &lastError, const std::function<void()> &search);

} // namespace shell
