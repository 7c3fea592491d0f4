// The string table: every caption, hint and message of the program, read as
// LoadResString(BaseIdioma + n). Spanish texts are ids 20000 + n, Catalan
// 10000 + n. The two halves live in program/strings/es.tsv and ca.tsv (the
// texts more than one subsystem reads, once), with the texts of each
// subsystem beside them in es-<part>.tsv and ca-<part>.tsv
// (the format and its escapes are described at the top of es.tsv); all are
// built into the program and parsed once, on first use.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace strings {

// The text of one id. An id the table lacks reads "[#id]", so a missing text
// shows on screen instead of leaving an empty caption.
QString LoadResString(int id);
// Text n in the current language: LoadResString(BaseIdioma + n).
QString str(int n);
// True when the table holds the id.
bool hasString(int id);

// A text that tells a count, written twice: as its words read for one (the
// noun, and the verb that agrees with it), and as they read for any other
// count. The count itself is an argument of the text, as any other.
struct CountedText {
    int one;
    int other;
};
// The form of text n for count, in the current language: "1 línea", "2 líneas", "0 líneas".
QString str(CountedText n, qint64 count);

// One half of the table as written in its file: n -> text, and one line of
// complaint for each line that could not be read (bad number, no TAB,
// number given twice).
struct ParsedTable {
    QHash<int, QString> texts;
    QStringList errors;
};
ParsedTable parseTable(const QByteArray &utf8);

// The halves as built in, for checks over the whole table.
const ParsedTable &spanishTable();
const ParsedTable &catalanTable();

} // namespace strings
