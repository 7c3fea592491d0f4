// A formula slot's text, "name= 'value'", read as a name and a value. The
// value runs from the first apostrophe after the "=" to the last one of the
// text, so an apostrophe inside it (O'Neill) is data and prints as typed.
#pragma once

#include <QHash>
#include <QString>

namespace report {

struct Formula {
    QString name;
    QString value;
};

// Throws ReportError(Formula) for a text that is not name, "=", and a value
// between apostrophes (or double quotes); only blanks may follow the closing one.
Formula parseFormula(const QString &text);

// Formula values by name, without regard to case; a later slot wins over an
// earlier one of the same name.
class FormulaValues {
public:
    void set(const Formula &f) { m_values.insert(f.name.toLower(), f.value); }
    bool contains(const QString &name) const { return m_values.contains(name.toLower()); }
    QString value(const QString &name) const { return m_values.value(name.toLower()); }

private:
    QHash<QString, QString> m_values;
};

} // namespace report
