#pragma once

#include <QWidget>

class AppContext;
class FocusRectangle;
class QLabel;
class QLineEdit;
class QPushButton;
class SvgPicture;

// The sign-in window, the first one shown.
class TfrmPassword : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPassword(AppContext& context, QWidget* parent = nullptr);

    // The texts of the password windows' plain boxes.
    static const QString WrongPasswordMessage;
    static const QString ReadErrorMessage;

    SvgPicture* imgLogo {};
    QLabel* lblRigo05 {};
    FocusRectangle* effPassword {};
    QLineEdit* txtPassword {};
    QPushButton* cmdOK {};
    QPushButton* cmdEsci {};
    QPushButton* btnCambiaPassword {};
    QLabel* lblMemory {};

    void cmdOKClick();

Q_SIGNALS:
    void signedIn();
    void changePasswordRequested();
    // Esci, or any close() of the window; the window manager's close requests are refused.
    void exitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOK();

    AppContext& context_;
};
