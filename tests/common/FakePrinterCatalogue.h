#pragma once

#include "printing/printers/PrinterCatalogue.h"

#include <QHash>

// A catalogue of made-up printers that records every job instead of printing
// (the tests and benchmarks that print).
class FakePrinterCatalogue : public PrinterCatalogue {
public:
    struct Recorded {
        PrintJob job;
        QByteArray pdf; // the file's bytes at the time of the job
    };

    QStringList printers() const override {
        ++asked_.printers;
        return printers_;
    }
    QString defaultPrinter() const override {
        ++asked_.defaultPrinter;
        return default_;
    }
    QList<PaperBin> paperBins(const QString& printer) const override;
    void printPdf(const PrintJob& job) override;

    void addPrinter(const QString& name, const QList<PaperBin>& bins = {});
    void setDefaultPrinter(const QString& name) { default_ = name; }
    // A printer whose device settings cannot be had.
    void setBroken(const QString& name) { broken_.append(name); }
    // Makes the next jobs fail with this text (empty: succeed again).
    void setFailure(const QString& text) { failure_ = text; }

    const QList<Recorded>& jobs() const { return jobs_; }
    void clearJobs() { jobs_.clear(); }

    // How often the catalogue was asked, as a print server would be: for its
    // printers, its default printer and each printer's bins.
    struct Asked {
        int printers = 0;
        int defaultPrinter = 0;
        QHash<QString, int> bins;
    };
    const Asked& asked() const { return asked_; }
    void clearAsked() { asked_ = Asked(); }

private:
    QStringList printers_;
    QString default_;
    QHash<QString, QList<PaperBin>> bins_;
    QStringList broken_;
    QString failure_;
    QList<Recorded> jobs_;
    mutable Asked asked_;
};

// Installs a FakePrinterCatalogue for the lifetime of the guard.
class ScopedFakePrinters {
public:
    ScopedFakePrinters() { setPrinterCatalogue(&fake_); }
    ~ScopedFakePrinters() { setPrinterCatalogue(nullptr); }
    FakePrinterCatalogue* operator->() { return &fake_; }
    FakePrinterCatalogue& get() { return fake_; }

private:
    FakePrinterCatalogue fake_;
};
