#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Printing one document page, as the imaging frame needs it. The printing
// layer registers the implementation (setDocPagePrinter); without one the
// frame offers no printing.
class DocPagePrinter {
public:
    virtual ~DocPagePrinter() = default;
    virtual QStringList Printers() const = 0;
    virtual QString DefaultPrinter() const = 0;
    // Prints `page` on one sheet of `printer` (empty: the current printer);
    // throws std::exception with the reason on a failure.
    virtual void PrintPage(const QImage& page, const QString& printer, const QString& title) = 0;
};

// The registered printer, or nullptr.
DocPagePrinter* docPagePrinter();
// Registers `printer` (not owned); nullptr removes it.
void setDocPagePrinter(DocPagePrinter* printer);
