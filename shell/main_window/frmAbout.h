// frmAbout: the About box, with the program's version and the maker's web
// address. A fixed-size modal dialog that closes by its close box.
#pragma once

#include "platform/forms/form.h"

class QLabel;

namespace forms {
class Label;
}

namespace shell {

// "Sobre Brindvale - Velmora 5. V. 5.2.5" for version 5.2, revision 5.
QString aboutCaption(int major, int minor, int revision);

class frmAbout : public forms::Form {
    Q_OBJECT
public:
    frmAbout();

protected:
    void onLoad() override;

private:
    QLabel *Image1;
    forms::Label *lblDisclaimer; // the maker's web address, opened by a click
};

} // namespace shell
