/*
 * Turns a selection formula and sort fields into the parts of an SQL query. The translation runs
 * in two passes: the constructor of Translator cuts the whole formula into tokens, then run()
 * descends from orExpr to operand, each level returning the SQL text for what it has read. Fields
 * are looked up in Columns, while constants go to m_params and leave a "?" in the text, so both
 * must grow in the same order. A formula that breaks the syntax or the type rules ends in a
 * ReportError, with no partial filter. parseSortField works apart from this and checks only
 * spelling, not whether the field exists.
 */
#include "platform/report/selection.h"

#include "platform/report/formula.h"
#include "platform/report/report_error.h"

namespace report {

Columns::Columns(QString source, QStringList aliases, std::vector<Column> columns)
    : m_source(std::move(source))
    , m_aliases(std::move(aliases))
    , m_columns(std::move(columns))
{
}

// Compares names without regard to case and returns the first column that matches, so of two
// columns with the same name the later one cannot be reached.
int Columns::resolve(const QString &reference) const
{
    QString ref = reference.trimmed();
    if (ref.startsWith(QLatin1Char('{')) && ref.endsWith(QLatin1Char('}')))
        ref = ref.mid(1, ref.size() - 2).trimmed();
    QString field = ref;
    // The split is at the first dot: "{cartera.data}" gives table "cartera" and field "data". A
    // reference without a dot skips the table check.
    if (const qsizetype dot = ref.indexOf(QLatin1Char('.')); dot >= 0) {
        const QString table = ref.left(dot).trimmed();
        field = ref.mid(dot + 1).trimmed();
        // An empty source is ruled out before comparing, since an empty table name, as in
        // "{.data}", would otherwise equal it and pass.
        if ((m_source.isEmpty() || table.compare(m_source, Qt::CaseInsensitive) != 0)
            && !m_aliases.contains(table, Qt::CaseInsensitive))
            throw ReportError(ReportError::Kind::Table,
                QStringLiteral("La tabla %1 de «%2» no es la del informe (%3)").arg(table, reference, label()));
    }
    for (int i = 0; i < size(); ++i)
        if (at(i).name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    throw ReportError(ReportError::Kind::Field, QStringLiteral("El campo %1 no existe en %2").arg(field, label()));
}

QString Columns::label() const
{
    if (!m_source.isEmpty())
        return m_source;
    return m_aliases.isEmpty() ? QStringLiteral("la consulta de la plantilla") : m_aliases.join(QStringLiteral(", "));
}

// Takes the sign off first, then the braces: "-{cartera.data}" gives descending and the field
// "cartera.data". The table prefix stays in the result, and no sign means ascending.
SortKey parseSortField(const QString &text)
{
    SortKey k;
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        k.descending = s.startsWith(QLatin1Char('-'));
        s = s.mid(1).trimmed();
    }
    // Braces must come as a pair or not at all, so "{data" and "data}" are both refused.
    if (s.startsWith(QLatin1Char('{')) != s.endsWith(QLatin1Char('}')))
        throw ReportError(ReportError::Kind::Selection, QStringLiteral("Campo de orden «%1» mal escrito").arg(text));
    if (s.startsWith(QLatin1Char('{')))
        s = s.mid(1, s.size() - 2).trimmed();
    // Catches a sign with nothing after it, empty braces, and a lone "{", which passes the pair
    // test as both start and end. An inner space is refused too, so "data desc" is not taken as a
    // field.
    if (s.isEmpty() || s.contains(QLatin1Char(' ')))
        throw ReportError(ReportError::Kind::Selection, QStringLiteral("Campo de orden «%1» mal escrito").arg(text));
    k.field = s;
    return k;
}

namespace {

// The text is already cleaned for the parser: a Field has lost its braces, a String its outer
// quotes, and an Ident is in lower case. pos counts from zero in the formula and serves the error
// messages.
struct Token {
    enum Type { End, Field, String, Number, Ident, Op, LParen, RParen, Comma, LBracket, RBracket } type = End;
    QString text;
    qsizetype pos = 0;
};

// Only the member that belongs to kind has a meaning; a Number keeps its digits as text so that
// bind can choose the type later.
struct Literal {
    enum Kind { Text, Number, Date, Bool } kind = Text;
    QString text; // Text: the text; Number: digits with "." as decimal point
    text::Date date;
    bool truth = false;
};

// One side of a comparison: a column of the source or a constant.
struct Operand {
    // An index into Columns; -1 means the operand is the constant in literal.
    int column = -1;
    Literal literal;
    bool isField() const { return column >= 0; }
};

// Recursive descent parser for one formula, good for a single run, because run() moves the
// parameters out. It holds references to the columns and formula values, which must outlive it.
class Translator {
public:
    Translator(const QString &formula, const Columns &columns, const FormulaValues &formulas)
        : m_src(formula)
        , m_columns(columns)
        , m_formulas(formulas)
    {
        tokenize();
    }

    SqlFilter run()
    {
        SqlFilter out;
        // A formula that is empty or only spaces yields just the End token, and the empty where
        // then means every row.
        if (m_tokens.size() == 1) // End only: no selection
            return out;
        out.where = orExpr();
        // A complete condition followed by anything else is an error; without this test, the rest
        // of the formula would be dropped silently and the report would select other rows.
        if (peek().type != Token::End)
            fail(QStringLiteral("sobra «%1»").arg(peek().text));
        out.params = std::move(m_params);
        return out;
    }

private:
    // Without a position it points at the next unread token. tokenize must give one, since
    // m_tokens may still be empty there. The message counts from 1.
    [[noreturn]] void fail(const QString &why, qsizetype pos = -1) const
    {
        if (pos < 0)
            pos = peek().pos;
        throw ReportError(ReportError::Kind::Selection,
            QStringLiteral("Fórmula de selección «%1», posición %2: %3").arg(m_src).arg(pos + 1).arg(why));
    }

    // Leaves exactly one End token at the back of m_tokens, or throws; peek and take rely on that
    // token to stop.
    void tokenize()
    {
        qsizetype i = 0;
        const qsizetype n = m_src.size();
        // Gives a null character past the end, so looking one ahead needs no bounds test.
        auto at = [&](qsizetype k) { return k < n ? m_src.at(k) : QChar(); };
        while (true) {
            while (i < n && m_src.at(i).isSpace())
                ++i;
            Token t;
            t.pos = i;
            if (i >= n) {
                m_tokens.push_back(t);
                return;
            }
            const QChar c = m_src.at(i);
            if (c == QLatin1Char('{')) {
                const qsizetype close = m_src.indexOf(QLatin1Char('}'), i);
                if (close < 0)
                    fail(QStringLiteral("falta «}»"), i);
                t.type = Token::Field;
                t.text = m_src.mid(i + 1, close - i - 1).trimmed();
                i = close + 1;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // A quote is written twice inside a text of the same quotes.
                t.type = Token::String;
                ++i;
                while (true) {
                    if (i >= n)
                        fail(QStringLiteral("falta la comilla de cierre"), t.pos);
                    if (m_src.at(i) == c) {
                        // Two quotes in a row stand for one and the text goes on: 'd''or' gives
                        // d'or. The other kind of quote is an ordinary character.
                        if (at(i + 1) == c) {
                            t.text += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    t.text += m_src.at(i++);
                }
            } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
                // Accepts ".5" and "5." as well as "5.25". A minus sign is never part of this
                // token; operand and wholeNumber join it to the number.
                t.type = Token::Number;
                while (i < n && (m_src.at(i).isDigit() || m_src.at(i) == QLatin1Char('.')))
                    t.text += m_src.at(i++);
                if (t.text.count(QLatin1Char('.')) > 1)
                    fail(QStringLiteral("número mal escrito «%1»").arg(t.text), t.pos);
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                t.type = Token::Ident;
                while (i < n && (m_src.at(i).isLetterOrNumber() || m_src.at(i) == QLatin1Char('_')))
                    t.text += m_src.at(i++);
                // Lower case makes AND, And and and the same word, as takeIdent compares exactly.
                t.text = t.text.toLower();
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
                t.type = Token::Op;
                t.text = c;
                ++i;
                // Only "<>", "<=" and ">=" join into one token. "=>" becomes "=" and ">", and
                // operand then refuses the second.
                if (c == QLatin1Char('<') && (at(i) == QLatin1Char('>') || at(i) == QLatin1Char('=')))
                    t.text += m_src.at(i++);
                else if (c == QLatin1Char('>') && at(i) == QLatin1Char('='))
                    t.text += m_src.at(i++);
            } else if (c == QLatin1Char('-')) {
                t.type = Token::Op;
                t.text = c;
                ++i;
            } else {
                static const std::pair<char, Token::Type> singles[] = {{'(', Token::LParen}, {')', Token::RParen},
                    {',', Token::Comma}, {'[', Token::LBracket}, {']', Token::RBracket}};
                bool known = false;
                for (const auto &[ch, type] : singles)
                    if (c == QLatin1Char(ch)) {
                        t.type = type;
                        known = true;
                    }
                if (!known)
                    fail(QStringLiteral("carácter inesperado «%1»").arg(c), i);
                t.text = c;
                ++i;
            }
            m_tokens.push_back(t);
        }
    }

    const Token &peek() const { return m_tokens[m_next]; }
    // Stays on the End token instead of stepping past it, so peek remains valid however often this
    // is called.
    Token take() { return m_tokens[m_next < m_tokens.size() - 1 ? m_next++ : m_next]; }
    // Moves on only when the word matches, so callers can try one keyword after another. word must
    // be in lower case.
    bool takeIdent(const char *word)
    {
        if (peek().type == Token::Ident && peek().text == QLatin1String(word)) {
            ++m_next;
            return true;
        }
        return false;
    }
    void expect(Token::Type type, const char *what)
    {
        if (peek().type != type)
            fail(QStringLiteral("se esperaba «%1»").arg(QLatin1String(what)));
        ++m_next;
    }

    // The loosest binding level: a or b and c becomes (a OR (b AND c)). Each piece comes back in
    // its own parentheses, so SQL's precedence never regroups it.
    QString orExpr()
    {
        QString sql = andExpr();
        while (takeIdent("or"))
            sql = QStringLiteral("(%1 OR %2)").arg(sql, andExpr());
        return sql;
    }

    QString andExpr()
    {
        QString sql = notExpr();
        // The two-argument arg() fills both places in one pass, so a "%1" inside a nested piece is
        // not taken for a placeholder.
        while (takeIdent("and"))
            sql = QStringLiteral("(%1 AND %2)").arg(sql, notExpr());
        return sql;
    }

    // Binds tighter than and, but takes in a whole comparison: not {a} = 1 and {b} = 2 becomes
    // ((NOT a = 1) AND b = 2) in structure.
    QString notExpr()
    {
        if (takeIdent("not"))
            return QStringLiteral("(NOT %1)").arg(notExpr());
        return predicate();
    }

    QString predicate()
    {
        // Parentheses group conditions, not values: ({importe}) = 1 is refused, because what is
        // inside must be a condition by itself.
        if (peek().type == Token::LParen) {
            ++m_next;
            const QString inner = orExpr();
            expect(Token::RParen, ")");
            return inner;
        }
        if (takeIdent("isnull")) {
            expect(Token::LParen, "(");
            const Operand o = operand();
            if (!o.isField())
                fail(QStringLiteral("IsNull lleva un campo"));
            expect(Token::RParen, ")");
            return QStringLiteral("(%1 IS NULL)").arg(name(o));
        }

        // Kept because operand moves past the text that a later error should point to.
        const qsizetype start = peek().pos;
        const Operand lhs = operand();
        // A minus is also an Op token but compares nothing. The operators left are spelled the
        // same in SQL and are copied as they stand.
        if (peek().type == Token::Op && peek().text != QLatin1String("-")) {
            const QString op = take().text;
            const Operand rhs = operand();
            // Done in its own statement because C++ does not fix the order in which arguments are
            // evaluated; with constants on both sides, as in 1 = 2, their parameters could be
            // swapped.
            const QString left = sql(lhs, rhs);
            return QStringLiteral("(%1 %2 %3)").arg(left, op, sql(rhs, lhs));
        }
        if (takeIdent("like"))
            return like(lhs, true);
        if (takeIdent("startswith"))
            return like(lhs, false);
        if (takeIdent("in"))
            return in(lhs);

        // A condition on its own: a Boolean field, or true/false.
        if (lhs.isField()) {
            // A column without a declared type is let through, as there is nothing to check. A
            // null value makes the SQL condition null, so its row is left out, even under not.
            const auto type = m_columns.at(lhs.column).type;
            if (type && *type != dao::FieldType::Boolean)
                fail(QStringLiteral("el campo %1 no es de tipo Sí/No").arg(m_columns.at(lhs.column).name), start);
            return QStringLiteral("(%1 <> 0)").arg(name(lhs));
        }
        if (lhs.literal.kind == Literal::Bool)
            return lhs.literal.truth ? QStringLiteral("(1 = 1)") : QStringLiteral("(1 = 0)");
        fail(QStringLiteral("se esperaba una condición"), start);
    }

    // Builds one pattern for both operators: like "50%*" binds 50\%%, while startswith "A*" binds
    // A*%, its asterisk being an ordinary character.
    QString like(const Operand &lhs, bool wildcards)
    {
        const Operand pattern = operand();
        if (!lhs.isField() || pattern.isField() || pattern.literal.kind != Literal::Text)
            fail(QStringLiteral("like y startswith comparan un campo con un texto"));
        // The control's wildcards are * and ?; SQL's own % and _ are escaped.
        QString p;
        for (QChar c : pattern.literal.text) {
            if (wildcards && c == QLatin1Char('*'))
                p += QLatin1Char('%');
            else if (wildcards && c == QLatin1Char('?'))
                p += QLatin1Char('_');
            else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                p += QLatin1Char('\\') + c;
            else
                p += c;
        }
        if (!wildcards)
            p += QLatin1Char('%');
        m_params.emplace_back(p);
        return QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(name(lhs));
    }

    // Reads either a bracketed list or a range. An empty list is refused, because operand finds
    // "]" where it needs a value.
    QString in(const Operand &lhs)
    {
        if (!lhs.isField())
            fail(QStringLiteral("in lleva un campo delante"));
        if (peek().type == Token::LBracket) {
            ++m_next;
            QStringList items;
            do {
                items << sql(operand(), lhs);
            } while (peek().type == Token::Comma && (++m_next, true));
            expect(Token::RBracket, "]");
            return QStringLiteral("(%1 IN (%2))").arg(name(lhs), items.join(QStringLiteral(", ")));
        }
        const Operand low = operand();
        if (!takeIdent("to"))
            fail(QStringLiteral("se esperaba «to»"));
        const Operand high = operand();
        const QString lowSql = sql(low, lhs);
        // BETWEEN includes both ends, and a range written backwards, such as 9 to 1, matches no
        // row.
        return QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(name(lhs), lowSql, sql(high, lhs));
    }

    int wholeNumber()
    {
        bool negative = false;
        if (peek().type == Token::Op && peek().text == QLatin1String("-")) {
            negative = true;
            ++m_next;
        }
        if (peek().type != Token::Number || peek().text.contains(QLatin1Char('.')))
            fail(QStringLiteral("se esperaba un número entero"));
        const int n = take().text.toInt();
        return negative ? -n : n;
    }

    // Reads three numbers for Date and six for DateTime; the time parts not read stay 0, which is
    // midnight.
    Literal dateLiteral(bool withTime)
    {
        const qsizetype start = peek().pos;
        expect(Token::LParen, "(");
        int parts[6] = {0, 0, 0, 0, 0, 0};
        const int count = withTime ? 6 : 3;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                expect(Token::Comma, ",");
            parts[i] = wholeNumber();
        }
        expect(Token::RParen, ")");
        Literal l;
        l.kind = Literal::Date;
        const QDate day(parts[0], parts[1], parts[2]);
        const QTime time(parts[3], parts[4], parts[5]);
        // Each number may be well formed and the day still not exist, as in Date(2008,2,30).
        if (!day.isValid() || !time.isValid())
            fail(QStringLiteral("la fecha no existe"), start);
        l.date = text::Date(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
        return l;
    }

    // Reads one value and moves past it. Cases that end in break fall through to the error at the
    // bottom, which does not return.
    Operand operand()
    {
        Operand o;
        const Token t = take();
        switch (t.type) {
        case Token::Field:
            // The slot's value stays a text whatever it looks like, so comparing it with an amount
            // or date column fails in bind.
            if (t.text.startsWith(QLatin1Char('@'))) {
                // A formula slot's value, as text.
                o.literal.text = m_formulas.value(t.text.mid(1));
                if (!m_formulas.contains(t.text.mid(1)))
                    fail(QStringLiteral("la fórmula %1 no tiene valor").arg(t.text), t.pos);
            } else {
                o.column = m_columns.resolve(t.text);
            }
            return o;
        case Token::String:
            o.literal.text = t.text;
            return o;
        case Token::Op:
            // A minus is accepted only directly before a number; there is no arithmetic, so
            // -{importe} is refused.
            if (t.text == QLatin1String("-") && peek().type == Token::Number) {
                o.literal.kind = Literal::Number;
                o.literal.text = QLatin1Char('-') + take().text;
                return o;
            }
            break;
        case Token::Number:
            o.literal.kind = Literal::Number;
            o.literal.text = t.text;
            return o;
        case Token::Ident:
            if (t.text == QLatin1String("true") || t.text == QLatin1String("false")) {
                o.literal.kind = Literal::Bool;
                o.literal.truth = t.text == QLatin1String("true");
                return o;
            }
            if (t.text == QLatin1String("date") || t.text == QLatin1String("datetime")) {
                o.literal = dateLiteral(t.text == QLatin1String("datetime"));
                return o;
            }
            break;
        default:
            break;
        }
        fail(t.type == Token::End ? QStringLiteral("la fórmula termina antes de tiempo")
                                  : QStringLiteral("no se esperaba «%1»").arg(t.text),
            t.pos);
    }

    // Uses the name as the source's column list has it, not as the formula spells it.
    QString name(const Operand &o) const { return dao::sqlName(m_columns.at(o.column).name); }

    // The SQL for one side of a comparison: a quoted column name, or a "?"
    // whose value is typed after the column on the other side.
    QString sql(const Operand &o, const Operand &other)
    {
        if (o.isField())
            return name(o);
        // Stays empty when the other side is a constant or a column without a declared type; bind
        // then goes by the literal alone.
        std::optional<dao::FieldType> target;
        if (other.isField())
            target = m_columns.at(other.column).type;
        m_params.push_back(bind(o.literal, target));
        return QStringLiteral("?");
    }

    // Checks the literal against the column's type and picks the type it is bound as. Without a
    // target each literal keeps its natural type.
    dao::Value bind(const Literal &l, std::optional<dao::FieldType> target) const
    {
        using FT = dao::FieldType;
        // Throws through fail, so nothing is returned; the return type only lets the cases write
        // it as a result. The literal is already read, so the message points at the next unread
        // token.
        auto mismatch = [&]() -> dao::Value {
            fail(QStringLiteral("el valor «%1» no es del tipo del campo")
                     .arg(l.kind == Literal::Date ? l.date.toDisplay() : l.text));
        };
        switch (l.kind) {
        case Literal::Text:
            // A quoted date does not match a Date column: {cartera.data} = "01/01/2008" is
            // refused, and Date(2008,1,1) is needed.
            if (!target || *target == FT::Text || *target == FT::Memo)
                return l.text;
            return mismatch();
        case Literal::Date:
            if (!target || *target == FT::Date || *target == FT::Text || *target == FT::Memo)
                return dao::Value(l.date);
            return mismatch();
        case Literal::Bool:
            if (!target || *target == FT::Boolean || *target == FT::Long || *target == FT::Integer)
                return l.truth;
            return mismatch();
        case Literal::Number: {
            const bool whole = !l.text.contains(QLatin1Char('.'));
            // The amount is parsed from the written digits, without passing through a double and
            // its rounding.
            if (target == FT::Currency) {
                const auto amount = text::Currency::tryParse(l.text);
                if (!amount)
                    return mismatch();
                return *amount;
            }
            if (target && (*target == FT::Text || *target == FT::Memo || *target == FT::Date))
                return mismatch();
            bool ok = false;
            // 5 is bound as an integer, but as 5.0 against a Double column. A whole number too
            // long for 64 bits fails here and goes on to the double below.
            if (whole && target != FT::Double) {
                const qlonglong n = l.text.toLongLong(&ok);
                if (ok)
                    return n;
            }
            const double d = l.text.toDouble(&ok);
            if (!ok)
                return mismatch();
            return d;
        }
        }
        return mismatch();
    }

    QString m_src;
    const Columns &m_columns;
    const FormulaValues &m_formulas;
    std::vector<Token> m_tokens;
    // Index of the next unread token; it never passes the End token.
    std::size_t m_next = 0;
    // One value for each "?" in the SQL text, in the same order.
    dao::Params m_params;
};

} // namespace

// The references held by the Translator last only for this call. An unknown table or field leaves
// as the Table or Field error of Columns::resolve, not as Selection.
SqlFilter translateSelection(const QString &formula, const Columns &columns, const FormulaValues &formulas)
{
    return Translator(formula, columns, formulas).run();
}

} // namespace report
