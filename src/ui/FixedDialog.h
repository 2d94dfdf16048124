#pragma once

#include <QDialog>
#include <QSize>

class QKeyEvent;
class QWidget;

// The program's fixed dialogs: a fixed single border and a title bar without buttons, so
// they are left only through their own buttons (Escape does not close them either, nor do
// the close and minimise buttons some window managers draw anyway). Each
// keeps its place: centred on the screen or on the window that opened it, at an outer
// size (frame included) when it has one. The frame is known only once the window manager
// has framed the window, so the place is taken again when the window is first exposed.
class FixedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* owner);

protected:
    enum class Centre { OnScreen, OnOwner };
    void setCentre(Centre centre) { centre_ = centre; }
    // The size of the whole window, frame included; the client area is what is left.
    void setOuterSize(const QSize& outer);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePlace();

    Centre centre_ = Centre::OnScreen;
    QSize outer_;
    bool watching_ = false;
};
