/*
 * Limits typing through a validator that the line edit owns. It remembers the text's length after
 * each change and refuses an edit only when the result is both over the limit and longer than
 * before. typingLimit() finds the validator again by its type.
 */
#include "platform/forms/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace forms {

namespace {

class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit *box, int limit)
        : QValidator(box)
        , m_box(box)
        , m_limit(limit)
        , m_before(static_cast<int>(box->text().size()))
    {
        setObjectName(QStringLiteral("typingLimit"));
        connect(
            box, &QLineEdit::textChanged, this, [this](const QString &t) { m_before = static_cast<int>(t.size()); });
    }

    int limit() const { return m_limit; }

    State validate(QString &input, int &) const override
    {
        // setText leaves the box unmodified: code's text is always taken.
        if (!m_box->isModified())
            return Acceptable;
        // With limit 10 and a stored text of 15, deleting to 14 passes, but typing back to 15 is
        // refused.
        const int length = static_cast<int>(input.size());
        return length > m_limit && length > m_before ? Invalid : Acceptable;
    }

private:
    QLineEdit *m_box;
    int m_limit;
    int m_before; // the text's length before the change being checked
};

} // namespace

void limitTyping(QLineEdit *box, int length)
{
    // A smaller maximum left on the box would cut text set by code.
    box->setMaxLength(32767);
    // setValidator() does not delete the validator it replaces; the old one would stay a child of
    // the box, still listening.
    if (auto *old = dynamic_cast<const TypingLimit *>(box->validator()))
        delete old;
    box->setValidator(new TypingLimit(box, length));
}

int typingLimit(const QLineEdit *box)
{
    const auto *v = dynamic_cast<const TypingLimit *>(box->validator());
    return v ? v->limit() : 0;
}

} // namespace forms
