/*
 * Wraps one QPrinter, created at high resolution, as the current printer. The dialog, the
 * orientation and the output file all change that same object, and the name and page model are
 * read from it anew on each call, so a PrinterCaps kept from before such a change is out of date.
 * PrintPage begins and ends its own painter, which makes each page a job of its own.
 */
#include "ui/qt/Printer.h"

#include "platform/Errors.h"

#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <stdexcept>

namespace zl {

TQtPrinter::TQtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TQtPrinter::~TQtPrinter() = default;

// A PDF printer is known by its output file and needs no printer name; other formats need the
// name.
bool TQtPrinter::Usable() const
{
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return !printer_->outputFileName().isEmpty();
    return !printer_->printerName().isEmpty();
}

std::string TQtPrinter::Name() const
{
    if (!Usable())
        return {};
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return printer_->outputFileName().toStdString();
    return printer_->printerName().toStdString();
}

PrinterCaps TQtPrinter::Caps() const
{
    const QPageLayout layout = printer_->pageLayout();
    const int dpi = printer_->resolution();
    // The printable area and its offset are in pixels at this resolution, but the paper is in
    // whole millimetres: a width of 215.9 mm becomes 216.
    const QRect paint = layout.paintRectPixels(dpi);
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    PrinterCaps caps;
    caps.pageWidth = paint.width();
    caps.pageHeight = paint.height();
    caps.paperWidthMm = static_cast<int>(std::lround(paper.width()));
    caps.paperHeightMm = static_cast<int>(std::lround(paper.height()));
    caps.dpiX = caps.dpiY = dpi;
    caps.offsetX = paint.left();
    caps.offsetY = paint.top();
    return caps;
}

bool TQtPrinter::Landscape() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

void TQtPrinter::SetLandscape(bool landscape)
{
    printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TQtPrinter::RunDialog(QWidget* parent)
{
    QPrintDialog dialog(printer_.get(), parent);
    dialog.exec();
}

void TQtPrinter::SetOutputFile(const QString& pdfFile)
{
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdfFile);
}

void TQtPrinter::PrintPage(const QImage& picture, const PixelRect& place)
{
    if (!Usable())
        throw BilingualError("There is no printer: choose one, or a PDF file, in Page Setup",
                             "Нет принтера: выберите принтер или файл PDF в окне «Параметры страницы»");
    QPainter painter;
    if (!painter.begin(printer_.get()))
        throw BilingualError("The printer " + Name() + " cannot start a page",
                             "Принтер " + Name() + " не может начать страницу");
    // Without full-page mode the painter's origin is the corner of the printable area, so the
    // offsets in PrinterCaps must not be added here.
    painter.drawImage(QRect(place.left, place.top, place.width, place.height), picture);
    painter.end();
}

} // namespace zl
