// The controls of a query window's detail panel MesFrame: the labels, the VAT
// and withholding grids and the close picture, laid out in a strip as wide as
// the result grid, which its window places where it covers none of the grid.
// Each window gives the grids' column widths.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;

namespace forms {
class FlexGrid;
}

namespace queries {

// The panel's size, in twips.
inline constexpr int DetailWidthTwips = 11100;
inline constexpr int DetailHeightTwips = 1920;

struct DetailPanel {
    QGroupBox *MesFrame = nullptr;
    forms::FlexGrid *MesGrid = nullptr, *MesGridIRPF = nullptr;
    QLabel *lblMesID = nullptr, *lblMesClient = nullptr, *lblMesNIF = nullptr, *lblMesGrup = nullptr,
           *lblMesCompte = nullptr, *lblMesDescripcio = nullptr, *lblMesTotal = nullptr, *lblMesPagada = nullptr;
    QToolButton *btn_Mes_close = nullptr;
};

// Builds the panel, hidden, on the window.
DetailPanel buildDetailPanel(
    QWidget *window, std::initializer_list<int> vatWidths, std::initializer_list<int> irpfWidths);

// A grid's rows replaced by these tabbed lines.
void fillGrid(forms::FlexGrid *grid, const QStringList &rows);

} // namespace queries
