#pragma once

#include <QDialog>
#include <QString>

class AppContext;
class GradientWidget;
class PictureBox;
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

    // The catalogue shown, as the card window had it open.
    const QString& cataloguePath() const { return cataloguePath_; }
    const QString& catalogueName() const { return catalogueName_; }
    // The position of the card last shown; 0 before the first and once past the last.
    int position() const { return position_; }

    // The next-card step, run by each tick.
    void cmdAvantiClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widgets, each named as its member.
    QTimer* Timer = nullptr;
    GradientWidget* panFoto = nullptr;
    PictureBox* imgFoto = nullptr;
    PictureBox* imgBianco = nullptr;

    void subApriFoto();
    void placePanel();

    AppContext& context_;
    const QString cataloguePath_;
    const QString catalogueName_;
    int position_ = 0;
    GradientWidget* background_ = nullptr;
};
