/*
 * Writes a log of two columns into a grid, each row in the look its style word stands for.
 * prepareEntryLog() empties and sizes the grid; writeLogBlock() then passes its rows one by one to
 * Escriu_Diari() and scrolls towards the end. Escriu_Diari() finds the style in rowKinds(), which
 * gives the source of the text and the look for each column; sourceText() fetches the text and
 * format() applies the look.
 */
#include "shell/common/entry_log.h"

#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"

#include <QHash>

#include <algorithm>

namespace shell {

using forms::CellAlign;
using forms::rgb;
using forms::VbColor;

namespace {

constexpr VbColor Grey = rgb(128, 128, 128);
constexpr VbColor LightGrey = rgb(224, 224, 224);
constexpr VbColor LightYellow = rgb(255, 255, 192);
constexpr VbColor Teal = rgb(0, 128, 128);
constexpr VbColor DarkRed = rgb(192, 0, 0);
constexpr VbColor Green = rgb(0, 128, 0);
constexpr VbColor Red = rgb(255, 0, 0);
constexpr VbColor Blue = rgb(0, 0, 255);
constexpr VbColor White = forms::White;
constexpr VbColor Black = forms::Black;

// Every cell is centred vertically.
constexpr CellAlign Left = CellAlign::LeftCenter;
constexpr CellAlign Centre = CellAlign::CenterCenter;
constexpr CellAlign Right = CellAlign::RightCenter;

// The entries of rowKinds() fill these fields by position, so a change in their order means
// changing every entry.
struct CellLook {
    VbColor fore;
    VbColor back;
    bool bold;
    bool underline;
    CellAlign align;
};

// Where a column's text comes from.
enum class Source { Empty, Text, Label, Result656, Modify, Number, Title652 };

// The two columns are set independently: an IMPORT_VERD row has its label on the left and its text
// on the right, a resultadoSI row the other way round.
struct RowKind {
    Source col0;
    CellLook look0;
    Source col1;
    CellLook look1;
};

// Built on the first call and shared by later ones. The keys are compared with case, so a style
// must be spelt exactly as here.
const QHash<QString, RowKind> &rowKinds()
{
    // The five modificar styles share this row; the style word still reaches modifyLabel(), so
    // their labels can differ.
    static const RowKind modify {
        Source::Modify, {Blue, White, true, true, Centre}, Source::Number, {Green, White, false, false, Centre}};
    static const QHash<QString, RowKind> kinds {
        {QStringLiteral("titol"),
            {Source::Text, {White, Grey, true, false, Centre}, Source::Title652, {White, Grey, true, false, Centre}}},
        {QStringLiteral("desc"),
            {Source::Text, {Black, White, false, false, Left}, Source::Empty, {Black, LightGrey, false, false, Left}}},
        {QStringLiteral("START"),
            {Source::Text, {Black, LightYellow, true, false, Left}, Source::Empty,
                {Black, LightYellow, false, false, Left}}},
        {QStringLiteral("IMPORT_VERD"),
            {Source::Label, {Black, White, false, false, Right}, Source::Text, {Teal, White, true, false, Right}}},
        {QStringLiteral("IMPORT_VERMELL"),
            {Source::Label, {Black, White, false, false, Right}, Source::Text, {DarkRed, White, true, false, Right}}},
        {QStringLiteral("resultadoSI"),
            {Source::Text, {Green, LightGrey, false, false, Centre}, Source::Label,
                {White, Green, true, false, Centre}}},
        {QStringLiteral("resultadoNO"),
            {Source::Result656, {Red, LightGrey, false, false, Centre}, Source::Label,
                {White, Red, true, false, Centre}}},
        {QStringLiteral("modificar"), modify},
        {QStringLiteral("Bor-modificar"), modify},
        {QStringLiteral("Pro-modificar"), modify},
        {QStringLiteral("Pre-modificar"), modify},
        {QStringLiteral("Alb-modificar"), modify},
        {QStringLiteral("blank"),
            {Source::Empty, {Black, White, false, false, Left}, Source::Empty, {Black, White, false, false, Left}}},
        {QStringLiteral("final"),
            {Source::Empty, {Black, LightGrey, false, false, Left}, Source::Empty,
                {Black, LightGrey, false, false, Left}}},
    };
    return kinds;
}

// Uses only the argument its source calls for and ignores the rest: a resultadoNO row shows
// message 656 on the left, and the text passed for it appears nowhere.
QString sourceText(Source s, const QString &text, const QString &style, const QString &label, qint32 numApunt)
{
    switch (s) {
    case Source::Empty:
        return {};
    case Source::Text:
        return text;
    case Source::Label:
        return label;
    case Source::Result656:
        return strings::str(656);
    case Source::Modify:
        return modifyLabel(style);
    case Source::Number:
        return QString::number(numApunt);
    case Source::Title652:
        return strings::str(652);
    }
    return {};
}

// Sets every part of the look, the false ones included, so the cell does not depend on an earlier
// format.
void format(forms::GridCell cell, const QString &text, const CellLook &look)
{
    cell.setText(text)
        .setBold(look.bold)
        .setUnderline(look.underline)
        .setForeColor(look.fore)
        .setBackColor(look.back)
        .setAlignment(look.align);
}

} // namespace

void prepareEntryLog(forms::FlexGrid &grid)
{
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setRowCount(0);
    grid.setColumnCount(2);
    // The width is read once, at this call, so the grid should have its size by then. A grid 8000
    // twips wide gets columns of 6400 and 1350, which leaves 250 free.
    grid.setColWidth(0, forms::twipsWidth(&grid) - 1600);
    grid.setColWidth(1, 1350);
    grid.clear();
}

void Escriu_Diari(
    forms::FlexGrid &grid, const QString &text, const QString &style, const QString &label, qint32 numApunt)
{
    const auto it = rowKinds().constFind(style);
    // An unknown style adds no row and reports nothing.
    if (it == rowKinds().cend())
        return;
    const RowKind &kind = *it;
    // The index that addItem() returns is where both cells are formatted below.
    const int row = grid.addItem(sourceText(kind.col0, text, style, label, numApunt));
    // A titol row makes row 0 the current one; any other style makes the row just added current.
    grid.setRow(style == QLatin1String("titol") ? 0 : row);
    format(grid.cell(row, 0), sourceText(kind.col0, text, style, label, numApunt), kind.look0);
    format(grid.cell(row, 1), sourceText(kind.col1, text, style, label, numApunt), kind.look1);
}

void writeLogBlock(forms::FlexGrid &grid, const std::vector<LogRow> &rows, qint32 numApunt)
{
    for (const LogRow &r : rows)
        Escriu_Diari(grid, r.text, r.style, r.label, numApunt);
    // Done once, after the whole block is in. With 20 rows the top one becomes 12, so that the
    // view starts at the last eight; with 8 or fewer, max() keeps it at 0 instead of a negative
    // row.
    grid.setTopRow(std::max(0, grid.rowCount() - 8));
}

} // namespace shell
