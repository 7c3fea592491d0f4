// FormVistaRapida: the quick view of the open fiscal year, a child window of
// the main window. Five figures recomputed at every activation and eighteen
// links to the working windows; closing it writes splash.cfg, which says
// whether the next fiscal-year opening shows it.
#pragma once

#include "platform/forms/form.h"
#include "shell/main_window/FormMDI.h"

#include <array>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;

namespace forms {
class Label;
}

namespace queries {

class FormVistaRapida : public forms::Form {
    Q_OBJECT
public:
    FormVistaRapida();

    // Captions, link states, figures and placement, as an activation runs them.
    void refresh();
    // Centres FrameTot in the main window's inner area, as the main window's resize does.
    void Centra_Assistent();

protected:
    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onDeactivate() override;
    void onResize() override;
    void onQueryUnload(bool &Cancel, forms::UnloadMode mode) override;
    void onUnload(bool &Cancel) override;

private:
    friend struct FormVistaRapidaTesting; // tests see whether the figures were read

    // The figures have been read at least once (a figure that failed included).
    bool figuresComputed() const { return m_computed; }
    void build();
    void Posa_Textos();
    void setLinkStates();
    void showFigures();
    void place();
    // Where the window and its frame go in the main window; none without a main window.
    std::optional<shell::QuickViewPlacement> placement() const;

    bool m_computed = false;
    bool m_placedAfterOpening = false;

    QFrame *FrameTot = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *txtVentas = nullptr;
    QLineEdit *txtGastos = nullptr;
    QLineEdit *txtRecibosPendientes = nullptr;
    QLineEdit *txtFacturasPendientes = nullptr;
    QLineEdit *txtsaldobancos = nullptr;
    std::array<forms::Label *, 28> lbl {}; // lbl[0] is lbl1
    QCheckBox *Check1 = nullptr;
    forms::Label *Image1 = nullptr;
};

// The file that says whether the quick view follows a fiscal-year opening:
// the box's state, "1" or "0". False when it could not be written.
bool writeSplashSetting(bool show, QString *error = nullptr);

} // namespace queries
