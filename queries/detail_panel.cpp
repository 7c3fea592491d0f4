#include "queries/detail_panel.h"

#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace queries {

using namespace forms;

DetailPanel buildDetailPanel(QWidget *window, std::initializer_list<int> vatWidths, std::initializer_list<int> irpfWidths)
{
    DetailPanel p;
    p.MesFrame = new QGroupBox(window);
    p.MesFrame->setObjectName(QStringLiteral("MesFrame"));
    p.MesFrame->setAutoFillBackground(true);
    const auto label = [&p](const char *name, int top, int width = 4900) {
        auto *l = new QLabel(p.MesFrame);
        l->setObjectName(QLatin1String(name));
        setTwipsGeometry(l, 120, top, width, 225);
        return l;
    };
    p.lblMesID = label("lblMesID", 60, 4500);
    p.lblMesClient = label("lblMesClient", 270);
    p.lblMesNIF = label("lblMesNIF", 480);
    p.lblMesGrup = label("lblMesGrup", 690);
    p.lblMesCompte = label("lblMesCompte", 900);
    p.lblMesDescripcio = label("lblMesDescripcio", 1110);
    p.btn_Mes_close = new QToolButton(p.MesFrame);
    p.btn_Mes_close->setObjectName(QStringLiteral("btn_Mes_close"));
    p.btn_Mes_close->setText(QStringLiteral("×"));
    p.btn_Mes_close->setFocusPolicy(Qt::NoFocus);
    setTwipsGeometry(p.btn_Mes_close, 4800, 60, 300, 255);

    const auto grid = [&p](const char *name, int top, int height, std::initializer_list<int> widths) {
        auto *g = new FlexGrid(p.MesFrame);
        g->setObjectName(QLatin1String(name));
        g->setColumnCount(static_cast<int>(widths.size()));
        g->setFixedRows(0);
        g->setFixedCols(0);
        g->setFocusPolicy(Qt::NoFocus);
        int c = 0;
        for (int w : widths)
            g->setColWidth(c++, w);
        setTwipsGeometry(g, 120, top, 4980, height);
        return g;
    };
    p.MesGrid = grid("MesGrid", 1350, 1245, vatWidths);
    p.MesGridIRPF = grid("MesGridIRPF", 2640, 510, irpfWidths);
    p.lblMesTotal = label("lblMesTotal", 3180);
    p.lblMesPagada = label("lblMesPagada", 3400);
    // Over the left of the result grid, where it repeats the row's number and
    // client, down to the count and sum: the type, number and total stay in view.
    setTwipsGeometry(p.MesFrame, 120, 2770, 5220, 3660);
    QFont bold = p.lblMesTotal->font();
    bold.setBold(true);
    p.lblMesTotal->setFont(bold);
    p.lblMesPagada->setFont(bold);
    p.MesFrame->hide();
    return p;
}

void fillGrid(FlexGrid *grid, const QStringList &rows)
{
    grid->clear();
    grid->setRowCount(0);
    for (const QString &row : rows)
        grid->addItem(row);
}

} // namespace queries
