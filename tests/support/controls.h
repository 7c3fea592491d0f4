// A window's controls as its tests reach them: found by the names they were
// given (a member of a control array by its index too), the windows keeping
// them private. A test's own namespace brings these in with a using-directive.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/tab_strip.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace testsupport::controls {

template <class T, class Index = int> T *control(const QObject &w, const char *name, Index index = -1)
{
    return forms::test::child<T>(&w, name, static_cast<int>(index));
}
template <class Index = int> QLineEdit *editOf(const QObject &w, const char *name, Index index = -1)
{
    return control<QLineEdit>(w, name, index);
}
inline forms::FlexGrid *gridOf(const QObject &w, const char *name)
{
    return control<forms::FlexGrid>(w, name);
}
inline forms::ComboBox *comboOf(const QObject &w, const char *name)
{
    return control<forms::ComboBox>(w, name);
}
inline forms::ListBox *listOf(const QObject &w, const char *name)
{
    return control<forms::ListBox>(w, name);
}
inline forms::DatePicker *pickerOf(const QObject &w, const char *name)
{
    return control<forms::DatePicker>(w, name);
}
inline forms::TabStrip *tabStripOf(const QObject &w, const char *name)
{
    return control<forms::TabStrip>(w, name);
}
inline QRadioButton *optionOf(const QObject &w, const char *name)
{
    return control<QRadioButton>(w, name);
}
inline QCheckBox *checkOf(const QObject &w, const char *name)
{
    return control<QCheckBox>(w, name);
}
inline QPushButton *buttonOf(const QObject &w, const char *name)
{
    return control<QPushButton>(w, name);
}
inline QWidget *widgetOf(const QObject &w, const char *name)
{
    return control<QWidget>(w, name);
}
// A toolbar's button, by its key.
inline QAction *commandOf(const QObject &w, const char *key)
{
    return control<QAction>(w, key);
}

// A click on a grid's cell, as the mouse gives it.
inline void clickCell(forms::FlexGrid *grid, int row, int col)
{
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace testsupport::controls
