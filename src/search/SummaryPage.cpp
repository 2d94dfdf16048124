#include "search/SummaryPage.h"

#include "base/Look.h"

#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace
{

// The template is laid out in units of 1/96 inch.
constexpr double kMmPerUnit = 25.4 / 96.0;
constexpr double units(double u)
{
    return u * kMmPerUnit;
}

const QColor kSlateGrey(0x70, 0x80, 0x90);

constexpr double kTitleBandHeight = units(30.24);
constexpr double kFooterBandHeight = units(30.24);
constexpr double kDataBandSpace = units(10); // below the last line

class MmPainter
{
public:
    MmPainter(QPainter& painter, double dpi)
        : painter_(painter)
        , scale_(dpi / 25.4)
    {
    }

    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(x * scale_, y * scale_, w * scale_, h * scale_);
    }

    // A filled bar with a bold white text centred at its top, wrapped at word boundaries.
    void bar(const QRectF& area, const QString& text, double pointSize)
    {
        painter_.fillRect(area, kSlateGrey);
        painter_.setFont(Look::Verdana(pointSize, true));
        painter_.setPen(Qt::white);
        painter_.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }

    QPainter& painter() { return painter_; }

private:
    QPainter& painter_;
    double scale_;
};

} // namespace

QString SummaryFooterText(const QDate& date)
{
    return QStringLiteral("Stampa eseguita in data ") + date.toString(QStringLiteral("dd/MM/yyyy"));
}

bool DrawSummary(QPagedPaintDevice& device, const QList<QString>& lines, const QDate& date)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    // A printer may insist on wider margins: the page holds what its printable area holds.
    const double pageHeight = device.pageLayout().paintRect(QPageLayout::Millimeter).height();

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    MmPainter mm(painter, device.logicalDpiY());

    double y = 0;
    mm.bar(mm.rect(units(7.56), units(3.78), units(1031.81), units(18.90)), SummaryTitle, 9);
    y += kTitleBandHeight;

    painter.setFont(Look::Courier(8));
    painter.setPen(Qt::black);
    const double left = units(11.34);
    const double width = units(1031.81);
    for (const QString& line : lines) {
        if (y + SummaryLineHeightMm > pageHeight + 1e-9) {
            if (!device.newPage()) {
                painter.end();
                return false;
            }
            y = 0;
        }
        // Lines are never wrapped: what does not fit is cut at the memo's right edge.
        const QRectF area = mm.rect(left, y, width, SummaryLineHeightMm);
        painter.save();
        painter.setClipRect(area);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        painter.restore();
        y += SummaryLineHeightMm;
    }
    y = std::min(y + kDataBandSpace, pageHeight);

    if (y + kFooterBandHeight > pageHeight + 1e-9) {
        if (!device.newPage()) {
            painter.end();
            return false;
        }
        y = 0;
    }
    mm.bar(mm.rect(units(11.34), y + units(7.56), units(1028.03), units(18.90)), SummaryFooterText(date), 8);
    return painter.end();
}
