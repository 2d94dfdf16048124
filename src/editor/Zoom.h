#pragma once

#include <QDialog>
#include <QImage>

class AppContext;
class PictureBox;
class QLabel;
class CardSheet;

// The card's photo at its real size, reduced only when the screen is too small for it.
// A click anywhere on it closes the window.
class TfrmZoom : public QDialog
{
    Q_OBJECT
public:
    TfrmZoom(AppContext& context, CardSheet& sheet);

    // Sizes the panel and the picture area to a screen of `screenSize`.
    void fitToScreen(const QSize& screenSize);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The centred panel ("panel") and the picture in it ("imgFoto").
    QWidget* panZoom = nullptr;
    PictureBox* imgFoto = nullptr;
    QImage photo_;
};
