#pragma once

#include <QWidget>

class AppContext;
class PictureButton;
class SvgPicture;

// The start window: a menu of pictures between signing in and the catalogues.
class TfrmAvvio : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAvvio(AppContext& context, QWidget* parent = nullptr);

Q_SIGNALS:
    void createRequested();
    void openRequested();
    // The exit picture or any close request: the program ends.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PictureButton *imgCrea {}, *btnCrea {}, *imgApri {}, *btnApri {};
    PictureButton *imgGuida {}, *imgInfo {}, *imgCopyright {}, *imgSito {}, *imgEsci {};
    SvgPicture *icoNome {}, *imgSottotitolo {}, *icoIcona {}, *icoVersione {};

    AppContext& context_;
};
