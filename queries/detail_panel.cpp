/*
 * Builds the invoice detail panel and refills its grids. buildDetailPanel() creates the frame
 * first, because the labels, the button and both grids are its children, and returns the pointers
 * with the panel still hidden. fillGrid() replaces the rows of one grid at a time.
 */
#include "queries/detail_panel.h"

#include "platform/forms/building.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace queries {

using namespace forms;

DetailPanel buildDetailPanel(
    QWidget *window, std::initializer_list<int> vatWidths, std::initializer_list<int> irpfWidths)
{
    DetailPanel p;
    // A strip as wide as the result grid: the invoice's lines on the left,
    // its VAT and withholding on the right.
    p.MesFrame = opaqueFrame(window, "MesFrame", 120, 0, DetailWidthTwips, DetailHeightTwips);
    const auto line = [&p](const char *name, int top, int width = 4900) {
        return forms::label(p.MesFrame, name, 120, top, width, 225);
    };
    p.lblMesID = line("lblMesID", 60, 4500);
    p.lblMesClient = line("lblMesClient", 270);
    p.lblMesNIF = line("lblMesNIF", 480);
    p.lblMesGrup = line("lblMesGrup", 690);
    p.lblMesCompte = line("lblMesCompte", 900);
    p.lblMesDescripcio = line("lblMesDescripcio", 1110);
    p.btn_Mes_close = placed<QToolButton>(p.MesFrame, "btn_Mes_close", DetailWidthTwips - 420, 60, 300, 255);
    p.btn_Mes_close->setText(QStringLiteral("×"));
    p.btn_Mes_close->setFocusPolicy(Qt::NoFocus);

    const auto grid = [&p](const char *name, int top, int height, std::initializer_list<int> widths) {
        // The parent MesFrame owns the grid and deletes it, so the pointers in DetailPanel must
        // not be deleted separately.
        auto *g = new FlexGrid(p.MesFrame);
        g->setColumnCount(static_cast<int>(widths.size()));
        g->setFixedRows(0);
        g->setFixedCols(0);
        g->setFocusPolicy(Qt::NoFocus);
        int c = 0;
        for (int w : widths)
            g->setColWidth(c++, w);
        // The amounts whole; what names the row shares the room they leave.
        g->setColFitsTexts(0, true);
        // After the loop above, c equals the number of widths: four widths make column 0 the row's
        // name and columns 1 to 3 the figures.
        for (int col = 1; col < c; ++col)
            g->setColFitsFigures(col, true);
        g->setColumnsKeptInView(true);
        return place(g, name, 5160, top, 4980, height);
    };
    // MesGrid ends at 60 + 1245 = 1305 twips, 45 above MesGridIRPF at 1350; a taller first grid
    // means moving the second.
    p.MesGrid = grid("MesGrid", 60, 1245, vatWidths);
    p.MesGridIRPF = grid("MesGridIRPF", 1350, 510, irpfWidths);
    p.lblMesTotal = line("lblMesTotal", 1350);
    p.lblMesPagada = line("lblMesPagada", 1560);
    bold(p.lblMesTotal);
    bold(p.lblMesPagada);
    p.MesFrame->hide();
    return p;
}

// The old rows are removed before new ones are added, so an empty list leaves the grid without
// rows.
void fillGrid(FlexGrid *grid, const QStringList &rows)
{
    grid->clear();
    grid->setRowCount(0);
    for (const QString &row : rows)
        grid->addItem(row);
}

} // namespace queries
