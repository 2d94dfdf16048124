#pragma once

#include <QObject>
#include <memory>

class AppContext;
class QWidget;
class TfrmApriVini;
class TfrmAvvio;
class TfrmCambiaPassword;
class TfrmCreaVini;
class TfrmPassword;
class TfrmVini;

// The journey windows and their hand-overs: exactly one of them is visible, and every
// hand-over shows the next window before it hides the current one. Each window is built
// the first time it is needed and then lives until the flow is destroyed.
class WindowFlow : public QObject
{
    Q_OBJECT
public:
    explicit WindowFlow(AppContext& context, QObject* parent = nullptr);
    ~WindowFlow() override;

    // Shows the password window.
    void start();

    TfrmPassword* password();
    TfrmCambiaPassword* changePassword();
    TfrmAvvio* startWindow();
    TfrmCreaVini* createWindow();
    TfrmApriVini* listWindow();
    TfrmVini* cardWindow();

    // The journey windows built so far.
    QList<QWidget*> windows() const;
    bool isFinished() const { return finished_; }

Q_SIGNALS:
    // The program is to end.
    void finished();

private:
    void handOver(QWidget* from, QWidget* to);
    void finish();

    AppContext& context_;
    std::unique_ptr<TfrmPassword> password_;
    std::unique_ptr<TfrmCambiaPassword> changePassword_;
    std::unique_ptr<TfrmAvvio> start_;
    std::unique_ptr<TfrmCreaVini> create_;
    std::unique_ptr<TfrmApriVini> list_;
    std::unique_ptr<TfrmVini> vini_;
    bool finished_ = false;
};
