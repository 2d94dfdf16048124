#pragma once

#include <QAbstractButton>
#include <QColor>

// Link text: underlined, dark blue, orange while the mouse button is held on it or on
// one of its icons. A real button, so it can be reached with the keyboard and pressed by
// accessibility tools. Clicking the text or an icon sets the text dark blue again and
// emits activated().
class LinkLabel : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QRgb RestColor = 0xFF00008B;
    static constexpr QRgb HeldColor = 0xFFFFA500;

    LinkLabel(const QString& objectName, const QString& text, QWidget* parent);

    // Makes `icon` a second handle of this link: holding it colours the text, clicking it activates.
    void attachIcon(QAbstractButton* icon);

    QColor textColor() const { return color_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setTextColor(QRgb color);
    void activate();

    QColor color_;
};
