// The small routines every window calls that work on values alone: the keys
// and values of amount fields, the focus colour, user text as the books store
// it, the base of the interface language. Logic calls them without any
// window; general_windows.h adds those that reach windows and the status bar.
#pragma once

#include "platform/dao/value.h"

#include <QString>

namespace shell {

// The decimal key of an amount field: "," and "." both give the configured
// separator (SeparadorDecimal); with none configured yet they swap. The key
// is written back and returned.
int Separador_Decimal(int &key);

// Amount text "#,##0.00", or "#,##0" when the open year's currency is "Ptes.".
QString Format_Import(const text::Currency &value);
// A field or a typed text: a Null field or a text that is no amount throws
// text::CurrencyError, as using Null or a bad number does.
QString Format_Import(const dao::Value &value);
// Unit price text "#,##0.000".
QString Format_Preu(const text::Currency &value);
QString Format_Preu(const dao::Value &value);

// "&HC0FFC0" for exactly "focus", else "&HFFFFFF".
QString Color_Focus(const QString &state);

// User text as the books store it: every apostrophe "'" becomes the acute
// accent "´", as the older books and the template charts write an elision,
// and every "%" and "+" is dropped. The cleaned text is written back into the
// argument and returned; a window shows it in the field it came from.
QString Neteja_Text_SQL(QString &text);

// True for 0, False for anything else.
bool Inverteix(int flag);

// True for "-" (a negative amount being typed) and for any text that reads as
// an amount; False for the empty text, letters, two decimal marks or a value
// beyond the amount range.
bool Es_Import(const QString &text);

// The digits of text as a whole number: 0 for "", 1 when there is no digit.
// Digits beyond the Long range throw std::overflow_error.
qint32 Nomes_Digits(const QString &text);

// The string-table base of a language key: 20000 for "esp", 10000 for "cat",
// 0 for any other text (compared exactly, letter case included).
int Base_Idioma(const QString &Idioma);

} // namespace shell
