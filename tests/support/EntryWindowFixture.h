#pragma once

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <utility>

// RegFixture's company with the entry window over deals of the test's own:
// addEntryDeal writes a deal's Regt row and its Regt2 row, showEntryWindow
// hands the deals over as the list does and shows the window; TearDown
// closes it.
class EntryWindowFixture : public RegFixture {
protected:
    void TearDown() override {
        shown_.close();
        window_ = nullptr;
        area_ = nullptr;
        RegFixture::TearDown();
    }

    // A deal's Regt row with `fields` (Control among them) and its Regt2 row.
    static void addEntryDeal(const QList<std::pair<QString, QString>>& fields) {
        QString control;
        for (const auto& [name, value] : fields)
            if (name == QLatin1String("Control"))
                control = value;
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
    }

    // The window shown over `deals` (control and status, as the list hands
    // them over), activated once; false when it was not.
    [[nodiscard]] bool showEntryWindow(const QMap<QString, QChar>& deals, QSize size,
                                       const std::function<void(RegEntryWindow&)>& beforeShown = {}) {
        module_->EditList = deals;
        const bool shown = shown_.open(*module_, size, beforeShown);
        area_ = shown_.area;
        window_ = shown_.window;
        return shown;
    }

    ShownEntryWindow shown_;
    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
};
