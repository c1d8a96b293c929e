#pragma once

#include "core/data/TRegDataModule.h"
#include "entry/ui/RegEntryWindow.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <functional>
#include <string>

// The entry window shown in an MDI area of `size` over the data module's
// handed-over editing list, activated once (open() answers whether it was;
// `beforeShown` gets the window made but not yet shown); close() closes it
// and frees the area.
struct ShownEntryWindow {
    QMdiArea* area = nullptr;
    QPointer<RegEntryWindow> window;

    [[nodiscard]] bool open(TRegDataModule& module, QSize size,
                            const std::function<void(RegEntryWindow&)>& beforeShown = {}) {
        module.EditListReady = true;
        area = new QMdiArea;
        area->resize(size);
        area->show();
        window = new RegEntryWindow(module, 1);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (beforeShown)
            beforeShown(*window);
        window->ShowInMdi(area);
        return testing_support::waitForStep(
            "the entry window shown and activated once", [&] { return window && window->activations() == 1; },
            [&] { return "activations: " + std::to_string(window ? window->activations() : -1); }, 5000);
    }
    void close() {
        if (window)
            window->close();
        QCoreApplication::processEvents();
        delete area;
        area = nullptr;
    }
};
