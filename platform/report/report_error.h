// The one error a report run raises, whatever went wrong on the way (template,
// data file, selection, formula, output), so a printing window can tell a
// print failure apart from its own errors and show its print-error message.
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

namespace report {

class ReportError : public std::runtime_error {
public:
    enum class Kind {
        Template, // template missing, unreadable or malformed
        DataFile, // data file not given, missing or not a database
        Table, // the template's table or stored query is not in the data file
        Field, // a field the template, selection or sort names is not in the table
        Selection, // the selection formula or a sort field cannot be read
        Formula, // a formula slot is not "name= 'value'"
        Data, // the database failed while the rows were read
        Output, // the printer, the preview or the PDF file failed
        Setting, // a slot number out of range
    };

    // cause: the failure of another layer it stands for (the data layer's,
    // the file system's), which a window tells in its own words.
    ReportError(Kind kind, const QString &message, std::exception_ptr cause = nullptr)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
        , m_cause(std::move(cause))
    {
    }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const std::exception_ptr &cause() const { return m_cause; }

private:
    Kind m_kind;
    QString m_message;
    std::exception_ptr m_cause;
};

} // namespace report
