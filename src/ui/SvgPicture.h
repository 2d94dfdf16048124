#pragma once

#include <QWidget>

// A decorative picture (SVG or bitmap resource) drawn to fill the widget. Nothing is
// loaded before the first paint, so building a window costs no picture rendering.
class SvgPicture : public QWidget
{
    Q_OBJECT
public:
    SvgPicture(const QString& objectName, const QString& picture, QWidget* parent);
    QString picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
};
