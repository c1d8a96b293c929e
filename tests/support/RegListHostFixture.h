/*
 * Stands up the registration list window for a test and takes it down again. The answers go in
 * after the base fixture is up, and teardown runs in reverse, with the window destroyed first. A
 * test calls open() before select() or rowOf(), since both use list_ without checking it.
 */
#pragma once

#include "host/standin/StandInDealAnswers.h"
#include "core/forms/controls/TQELListView.h"
#include "host/standin/StandInRecoveryAnswers.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/support/DealFixture.h"
#include "tests/support/HostTestRows.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

// The registration list window over DealFixture's company, stand-in host and
// seam fakes, with the stand-in's deal and recovery answers installed.
class RegListHostFixture : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInRecoveryAnswers::Install();
    }
    void TearDown() override {
        list_.reset();
        StandInRecoveryAnswers::Uninstall();
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }
    TfrmReglist& open() {
        list_ = std::make_unique<TfrmReglist>();
        list_->RefreshList();
        return *list_;
    }
    void select(const QStringList& which) {
        list_->lvRegListGrid->clearSelection();
        list_->SelectControls(which);
    }
    // Gives the first row whose control equals the text exactly, or -1 when none does.
    int rowOf(const QString& control) const {
        for (int r = 0; r < list_->model->rowCount(); ++r)
            if (list_->model->rowAt(r).control() == control) return r;
        return -1;
    }
    // Each comparison adds 0 or 1. Only the request's side is trimmed, so a stored "REGT " counts
    // for "REGT", but a padded argument matches nothing.
    int sentOf(const QString& transType) {
        int n = 0;
        for (const StandInRequest& r : standIn_->requests())
            n += r.transType.trimmed() == transType;
        return n;
    }
    // Runs `work` on the next modal dialog once it shows.
    static void onDialog(std::function<void(QDialog*)> work) {
        // The zero timer fires from the event loop, so call this before the action that opens the
        // dialog: a modal loop then runs the work.
        QTimer::singleShot(0, [work] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            work(dialog);
        });
    }

    RecordingMainWindow main_;
    std::unique_ptr<TfrmReglist> list_;
};
