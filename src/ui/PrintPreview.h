#pragma once

#include <QDialog>
#include <functional>

class QPrinter;
class QPrintPreviewWidget;

// The print preview: the page at 100 %, with only print, zoom, full screen and close.
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    PrintPreviewDialog(QPrinter& printer, std::function<void(QPrinter*)> paint, QWidget* parent);

    QPrintPreviewWidget* view() const { return view_; }

private:
    void print();
    void toggleFullScreen();

    QPrinter& printer_;
    std::function<void(QPrinter*)> paint_;
    QPrintPreviewWidget* view_;
};
