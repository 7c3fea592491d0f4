// The collections window: the receivables of every year, collected into a cash or bank account.
#pragma once

#include "treasury/portfolio_window.h"

namespace treasury {

class FormCarteraCobrar : public PortfolioWindow {
    Q_OBJECT
public:
    FormCarteraCobrar();
};

} // namespace treasury
