// The query windows' controls as their tests reach them: found by the names
// they were given, the windows keeping them private.
#pragma once

#include "platform/forms/clear_picture.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "tests/support/controls.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace querytest {

using namespace testsupport::controls;

inline QLabel *labelOf(const QObject &w, const char *name)
{
    return control<QLabel>(w, name);
}
// A picture that clears a filter.
inline forms::ClearPicture *pictureOf(const QObject &w, const char *name)
{
    return control<forms::ClearPicture>(w, name);
}
inline QToolButton *toolOf(const QObject &w, const char *name)
{
    return control<QToolButton>(w, name);
}
inline QMenu *menuOf(const QObject &w, const char *name)
{
    return control<QMenu>(w, name);
}

} // namespace querytest
