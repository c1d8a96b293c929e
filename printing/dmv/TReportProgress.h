#pragma once

#include <QString>

// What a state-form run shows while it works: the deal, the form and a bar
// from 0 to 100. The progress window implements it; tests record it.
class TReportProgress {
public:
    virtual ~TReportProgress() = default;
    virtual void SetControl(const QString& text) = 0;
    virtual void SetDealType(const QString& text) = 0;
    virtual void SetPrinting(const QString& text) = 0;
    // Bar to 0.
    virtual void Start() = 0;
    // Adds n while below the maximum.
    virtual void Step(int n) = 0;
    // Bar to the maximum.
    virtual void Finish() = 0;
};
