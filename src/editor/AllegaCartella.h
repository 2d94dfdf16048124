#pragma once

#include "base/Result.h"
#include "editor/CardSheet.h"
#include "ui/FixedDialog.h"

#include <array>

class AppContext;
class GradientWidget;
class PictureButton;
class QLabel;
class QLineEdit;
class QPushButton;
class CardSheet;

// Edits the three attachment slots of the card on screen. Chosen files are copied into
// the attachments folder at once, and a slot takes a file's name only once its copy is
// there; the card window's labels change only on Apply.
class TfrmAllegaCartella : public FixedDialog, public CallerAware
{
    Q_OBJECT
public:
    TfrmAllegaCartella(AppContext& context, CardSheet& sheet);

    void imgCancellaClick(int slot);
    void btnSfogliaClick(int slot);
    void btnApriClick(int slot);
    void btnApplicaClick();
    void btnAnnullaClick();

private:
    // Slots 1 to 3 are indices 0 to 2; each widget is named after its member and its slot
    // ("txtFile01").
    std::array<QLineEdit*, 3> txtFile {};
    std::array<QLineEdit*, 3> txtDesc {};
    std::array<PictureButton*, 3> imgCancella {};
    std::array<QPushButton*, 3> btnSfoglia {};
    std::array<QPushButton*, 3> btnApri {};
    QPushButton* btnApplica = nullptr;
    QPushButton* btnAnnulla = nullptr;

    void txtFileChange(int slot);
    bool delivers() const;

    AppContext& context_;
    CardSheet& sheet_;
};
