#pragma once

#include <QDialog>

class AppContext;
class GradientWidget;
class PictureBox;
class QLabel;
class QTimer;
class CardSheet;

// Shows the photos of every card of the open catalogue, full screen, one per timer tick,
// starting again after the last card, until clicked.
class TfrmSlideshow_Vini : public QDialog
{
    Q_OBJECT
public:
    TfrmSlideshow_Vini(AppContext& context, CardSheet& sheet);

    static constexpr int kIntervalMs = 6000;

    QLabel* lblNome = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblPosizione = nullptr;
    QTimer* Timer = nullptr;
    GradientWidget* panFoto = nullptr;
    PictureBox* imgFoto = nullptr;
    PictureBox* imgBianco = nullptr;

    // The next-card step, run by each tick.
    void cmdAvantiClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void subApriFoto();
    void placePanel();

    AppContext& context_;
    GradientWidget* background_ = nullptr;
};
