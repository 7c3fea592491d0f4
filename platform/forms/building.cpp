/*
 * Creates a window's controls on a given parent, which then owns them. Labels, fields, combos,
 * frames and buttons go through place() for their name and twips geometry; a toolbar is only named
 * and styled, its position being left to the caller. The two action makers then fill the bar, and
 * keepOutOfTabOrder() has to follow them, since it reaches only buttons that already exist.
 */
#include "platform/forms/building.h"

#include "platform/forms/controls.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace forms {

Label *label(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    return place(new Label(parent), name, left, top, width, height);
}

Label *label(QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height)
{
    return place(new Label(caption, parent), name, left, top, width, height);
}

QLineEdit *edit(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    return place(new QLineEdit(parent), name, left, top, width, height);
}

ComboBox *combo(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    return place(new ComboBox(parent), name, left, top, width, height);
}

QGroupBox *frame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    return place(new QGroupBox(parent), name, left, top, width, height);
}

QGroupBox *opaqueFrame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    QGroupBox *f = frame(parent, name, left, top, width, height);
    makeOpaque(f);
    return f;
}

void makeOpaque(QGroupBox *frame)
{
    frame->setAutoFillBackground(true);
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width, int height)
{
    QPushButton *b = place(new QPushButton(caption, parent), name, left, top, width, height);
    // Without click focus, a click sends no focus-out to the field being edited, so the button's
    // handler must not count on one.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void setTitleFont(QWidget *caption, int pointSize)
{
    // Starts from the caption's current font, so family and slant stay as they were; pointSize
    // must be above zero.
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSize(pointSize);
    caption->setFont(f);
}

QToolBar *toolbar(QWidget *parent, const char *name, Qt::ToolButtonStyle style)
{
    QToolBar *bar = named(new QToolBar(parent), name);
    bar->setToolButtonStyle(style);
    return bar;
}

QAction *addToolButton(QToolBar *bar, const char *key, QStyle::StandardPixmap icon)
{
    QAction *a = bar->addAction(bar->style()->standardIcon(icon), QString());
    a->setObjectName(QString::fromLatin1(key));
    a->setData(QString::fromLatin1(key));
    return a;
}

QAction *addTextButton(QToolBar *bar, const char *key)
{
    // The key is also the visible text until another is set; the object name and data stay the
    // same when the text changes.
    QAction *a = bar->addAction(QString::fromLatin1(key));
    a->setObjectName(QString::fromLatin1(key));
    a->setData(QString::fromLatin1(key));
    return a;
}

void keepOutOfTabOrder(QToolBar *bar)
{
    for (QWidget *w : bar->findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
}

} // namespace forms
