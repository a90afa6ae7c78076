#pragma once

#include "ui/PageLayout.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace zl {

// The one current printer of the program as printing and page setup use
// it: its name, page model (PrinterCaps) and orientation, the platform's
// print dialog, and one page with one picture.
class IPrinter {
public:
    virtual ~IPrinter() = default;
    // Empty while there is neither a printer nor an output file.
    virtual std::string Name() const = 0;
    virtual PrinterCaps Caps() const = 0;
    virtual bool Landscape() const = 0;
    virtual void SetLandscape(bool landscape) = 0;
    // The platform's print dialog: a printer (CUPS) or a PDF file.
    virtual void RunDialog(QWidget* parent) = 0;
    // One page with `picture` stretched into `place` (printer pixels from
    // the printable area's corner). Throws std::runtime_error when there is
    // no printer or the job cannot start.
    virtual void PrintPage(const QImage& picture, const PixelRect& place) = 0;
};

// The printer through Qt PrintSupport: the system's default printer at
// first, or a PDF file once one is chosen.
class TQtPrinter final : public IPrinter {
public:
    TQtPrinter();
    ~TQtPrinter() override;

    std::string Name() const override;
    PrinterCaps Caps() const override;
    bool Landscape() const override;
    void SetLandscape(bool landscape) override;
    void RunDialog(QWidget* parent) override;
    void PrintPage(const QImage& picture, const PixelRect& place) override;

    // Prints into a PDF file from here on.
    void SetOutputFile(const QString& pdfFile);
    QPrinter& Printer() { return *printer_; }

private:
    bool Usable() const;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace zl
