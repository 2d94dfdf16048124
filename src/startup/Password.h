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

    void cmdOKClick();
    // Back from the change-password window: nothing typed, nothing read, the cursor in the field.
    void clearEntry();
    void focusEntry();
    // The stored form of the password last read from the file; kept in the window, never in a
    // widget, where accessibility tools could read it.
    const QString& storedValue() const { return storedValue_; }
    void forgetStoredValue() { storedValue_.clear(); }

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

    SvgPicture* imgLogo {};
    QLabel* lblRigo05 {};
    FocusRectangle* effPassword {};
    QLineEdit* txtPassword {};
    QPushButton* cmdOK {};
    QPushButton* cmdEsci {};
    QPushButton* btnCambiaPassword {};

    AppContext& context_;
    QString storedValue_;
};
