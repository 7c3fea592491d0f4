// The list and combo boxes and the label of the windows, with what the windows
// use of them beyond Qt's own: a whole number (ItemData) kept with each line,
// the prefix search of a list (from the first line, without regard to case),
// and a label that tells when its caption changes.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <functional>

namespace forms {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);

    using QListWidget::addItem;
    // Adds a line with its ItemData.
    void addItem(const QString &text, qint32 itemData);
    // Replaces every line by these, each with its ItemData (as many as texts),
    // as one change of the list: the way to refill a list of many thousand
    // lines. No line is current or selected afterwards.
    void setLines(const QStringList &texts, const QList<qint32> &itemData);
    // ItemData of line index (0 when none was given).
    qint32 itemValue(int index) const;
    void setItemValue(int index, qint32 value);
    // Text of line index; "" outside the list.
    QString lineText(int index) const;
    // Text of the selected line; "" with none.
    QString selectedText() const;

    // ListIndex: the selected line, -1 for none. It follows the selection, not
    // Qt's current line: a list that takes the focus makes its first line
    // current without choosing it. Setting -1 leaves no line selected; a change
    // either way runs the list's Click.
    int listIndex() const;
    void setListIndex(int index);

    // The first line after start (-1: from the top of the whole list), going
    // round to the top, that begins with prefix without regard to case, the
    // apostrophe's forms "'", "´" and "’" as one; -1 when none does.
    int findString(const QString &prefix, int start = -1) const;
};

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    using QComboBox::addItem;
    void addItem(const QString &text, qint32 itemData);
    qint32 itemValue(int index) const;
    void setItemValue(int index, qint32 value);

    int listIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }

    // As ListBox::findString, over the combo's lines.
    int findString(const QString &prefix, int start = -1) const;

    // Drops the list down (a shown combo with lines). Enter in the dropped
    // list closes it on the line shown and reaches the combo as its own Enter,
    // so a window's Enter handling goes on from the line chosen; so does any
    // key the list does not move or search by (the window's "+" saves), and
    // Escape closes it as it was. Asked while its window is opening, the list
    // drops down once the window is placed.
    void dropDown();

    // The list drops down as a key of the user's brings the keyboard to the
    // box: the key's own road (Enter or Tab along the typing order, an arrow
    // back, the key that names the box) leaves the keyboard there. The
    // program moving the keyboard (a window shown or made ready, a message
    // answered, a reset after a save) never drops it, nor does the mouse,
    // whose click drops it by itself.
    void setDropsOnArrival(bool on) { m_dropsOnArrival = on; }
    bool dropsOnArrival() const { return m_dropsOnArrival; }

private:
    bool m_listKeys = false;
    bool m_dropsOnArrival = false;
};

// A label whose Change event runs when its caption is set to another text.
// Set the caption with setCaption: QLabel::setText does not tell.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption);

signals:
    void captionChanged();
};

// The prefix search both boxes use, over count lines read by lineAt.
int findPrefix(int count, const std::function<QString(int)> &lineAt, const QString &prefix, int start);

} // namespace forms
