/*
 * Builds a frameless modal window and drives the nightly run from it. The first show event queues
 * StartDaily, which hands the processing object this form as its view, so titles, marks and
 * summaries arrive through the view methods while Execute is still on the stack. Only after
 * Execute returns or throws is finished_ set and Close enabled; until then the window can't be
 * dismissed. The result travels from DailyResult through done() to the exec() call in Run. The
 * tables of names, images and labels all share one 0-based step number.
 */
#include "shell/daily/TOvernightForm.h"

#include "core/config/TGlobal.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TextRoutines.h"
#include "core/data/TCompany.h"
#include "platform/Clock.h"
#include "platform/OffThread.h"
#include "platform/SystemInfo.h"
#include "shell/daily/TDailyJournal.h"
#include "shell/daily/TDailySteps.h"

#include <QGridLayout>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The constructor reads labels_[0] to labels_[7], so the step count has to stay at least 8, and
// the two tables below need an entry for each step in the same order.
constexpr int kSteps = TDailyProcessing::StepCount;
const char* const kLabelNames[kSteps] = {"InitialBackupLabel",   "DatabaseIntegrityLabel", "HostCommunicationsLabel",
                                         "BundleReportsLabel",   "DataMaintenanceLabel",   "DatabaseTablePurgeLabel",
                                         "FinalBackupLabel",     "AccountingInterfaceLabel"};
// The column number is appended to form the object name: step 0, column 3 becomes
// "InitialBackupCheck3".
const char* const kImagePrefixes[kSteps] = {"InitialBackupCheck",       "DatabaseIntegrityCheckCheck",
                                            "HostCommunicationsCheck",  "BundleReportsCheck",
                                            "DataMaintenanceCheck",     "DatabaseTablePurgeCheck",
                                            "FinalBackupCheck",         "AccountingInterfaceCheck"};

// The finished-step picture: a green tick.
QPixmap tickPicture() {
    QPixmap pixmap(13, 13);
    // A new pixmap has undefined content, so it is cleared before the strokes are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 140, 0), 2));
    p.drawLine(QPointF(2, 7), QPointF(5, 10));
    p.drawLine(QPointF(5, 10), QPointF(11, 2));
    return pixmap;
}

// The failure picture: a red cross.
QPixmap crossPicture() {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(QPointF(2, 2), QPointF(11, 11));
    p.drawLine(QPointF(11, 2), QPointF(2, 11));
    return pixmap;
}

void setBold(QLabel* label, bool bold) {
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

// `steps_` points either at the caller's object, which must then outlive the form, or at the one
// held in `ownSteps_`.
TOvernightForm::TOvernightForm(QWidget* owner, DailyStepsInterface* steps) : QDialog(owner), steps_(steps) {
    if (!steps_) {
        ownSteps_ = std::make_unique<TDailySteps>();
        steps_ = ownSteps_.get();
    }
    setObjectName(QStringLiteral("OvernightForm"));
    setWindowTitle(QStringLiteral("Daily Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    TitleLabel = new QLabel(QStringLiteral("Daily Processing in Progress..."), this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    TitleLabel->setFont(titleFont);
    outer->addWidget(TitleLabel, 0, Qt::AlignHCenter);

    auto* companyRow = new QHBoxLayout;
    CompLabel = new QLabel(QStringLiteral("Company:"), this);
    CompLabel->setObjectName(QStringLiteral("CompLabel"));
    CompanyLabel = new QLabel(this);
    CompanyLabel->setObjectName(QStringLiteral("CompanyLabel"));
    setBold(CompanyLabel, true);
    companyRow->addWidget(CompLabel);
    companyRow->addWidget(CompanyLabel, 1);
    outer->addLayout(companyRow);
    TaskLabel = new QLabel(QStringLiteral("Task:"), this);
    TaskLabel->setObjectName(QStringLiteral("TaskLabel"));
    outer->addWidget(TaskLabel);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    const QPixmap tick = tickPicture();
    // Each image starts as a hidden tick, so marking a success only has to show it. Column 1 lands
    // in grid column 6 and column 7 in grid column 0, with the step label in grid column 7.
    for (int step = 0; step < kSteps; ++step) {
        QList<QLabel*> row;
        for (int column = 1; column <= 7; ++column) {
            auto* image = new QLabel(this);
            image->setObjectName(QString::fromLatin1(kImagePrefixes[step]) + QString::number(column));
            image->setFixedSize(13, 13);
            image->setPixmap(tick);
            image->setVisible(false);
            // Column 1 stands next to the label, column 7 furthest left.
            grid->addWidget(image, step, 7 - column);
            row << image;
        }
        images_ << row;
        auto* label = new QLabel(TDailyProcessing::StepCaption(step), this);
        label->setObjectName(QString::fromLatin1(kLabelNames[step]));
        grid->addWidget(label, step, 7);
        labels_ << label;
    }
    // Spare width goes to the label column, which keeps the small images packed beside their
    // labels.
    grid->setColumnStretch(7, 1);
    outer->addLayout(grid);
    // These named pointers alias entries of `labels_`; reordering the steps means reordering these
    // lines too.
    InitialBackupLabel = labels_[0];
    DatabaseIntegrityLabel = labels_[1];
    HostCommunicationsLabel = labels_[2];
    BundleReportsLabel = labels_[3];
    DataMaintenanceLabel = labels_[4];
    DatabaseTablePurgeLabel = labels_[5];
    FinalBackupLabel = labels_[6];
    AccountingInterfaceLabel = labels_[7];

    const auto summaryLabel = [this, outer](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        // Plain text keeps a failure reason containing "<" from being read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setVisible(false);
        outer->addWidget(label);
        return label;
    };
    WaitLabel = summaryLabel("WaitLabel");
    SummaryLabel = summaryLabel("SummaryLabel");
    SummaryLabel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    NotesLabel = summaryLabel("NotesLabel");

    // Holds the cross picture that Mark copies into a failed cell; it belongs to no layout and is
    // hidden from the start.
    RedX = new QLabel(this);
    RedX->setObjectName(QStringLiteral("RedX"));
    RedX->setPixmap(crossPicture());
    RedX->setVisible(false);

    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    CloseBtn->setEnabled(false);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    outer->addWidget(CloseBtn, 0, Qt::AlignHCenter);

    // FormCreate.
    StationType = Settings ? Settings->StationType() : 0;
    HostCommunicationsLabel->setEnabled(StationType < 4);
    const QDateTime last = Settings ? Settings->LastDateProcessed() : QDateTime();
    // A last date in 1900 or earlier counts as unset and today is used instead; 5 March 2024 gives
    // "20240305".
    ProcessDate = (last.isValid() && last.date().year() > 1900 ? last.date() : plat::clock().today())
                      .toString(QStringLiteral("yyyyMMdd"));
    log_ = std::make_unique<TLogFile>(AppPaths ? AppPaths->LogsDir : QString(), QStringLiteral("OvrNight.Log"));
}

TOvernightForm::~TOvernightForm() = default;

// Steps count from 0 but columns from 1, so column 7 reads index 6. Anything out of range gives
// null, which callers must check.
QLabel* TOvernightForm::StatusImage(int step, int column) const {
    if (step < 0 || step >= kSteps || column < 1 || column > 7)
        return nullptr;
    return images_[step][column - 1];
}

QLabel* TOvernightForm::StepLabel(int step) const { return step >= 0 && step < kSteps ? labels_[step] : nullptr; }

void TOvernightForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ForcedRun) {
        CompLabel->setVisible(false);
        CompanyLabel->setVisible(false);
        TaskLabel->setVisible(false);
        for (QLabel* label : labels_)
            label->setVisible(false);
        TitleLabel->setText(QStringLiteral("Checking/Processing Table Data Updates"));
    }
    fitOnScreen();
    if (!started_) {
        // Set before the timer is queued, so that a later show event can't queue a second run.
        started_ = true;
        // The processing starts once the window is on the screen.
        QTimer::singleShot(0, this, [this] { StartDaily(); });
    }
}

// QDialog also routes a window close request here, so closing the window during the run is ignored
// as well.
void TOvernightForm::reject() {
    // Escape never ends the run; only Close does, once it is enabled.
    if (finished_)
        CloseBtnClick();
}

void TOvernightForm::StartDaily() {
    if (finished_)
        return;
    // The run can leave another company active; the id is kept so the clerk's company can be
    // restored afterwards. 0 means there was none.
    const int rememberedCompany = ActiveCompany ? ActiveCompany->CompanyId : 0;
    const QString root = AppPaths ? AppPaths->DataRoot : QString();
    // The run gets a pointer to this journal, so the journal is declared first and destroyed last.
    TDailyJournal journal(TDailyJournal::FileIn(root));
    TDailyProcessing run(*steps_, *log_, *this, &journal);
    run.ForcedRun = ForcedRun;
    run.StationType = StationType;
    run.ProcessDate = ProcessDate;
    run.Station = plat::stationName();
    if (!root.isEmpty())
        run.LockFile = TDailyJournal::LockFileIn(root);
    if (Settings) {
        run.Scheduled = Settings->NextDailyProcessingTime();
        const QDateTime last = Settings->LastDateProcessed();
        // Without a usable last date, the posting date is the day before the scheduled run: a run
        // due on 03/06/2024 posts as 03/05/2024.
        const QDate posting = last.isValid() && last.date().year() > 1900
                                  ? last.date()
                                  : Settings->NextDailyProcessingTime().date().addDays(-1);
        run.PostingDate = posting.toString(QStringLiteral("MM/dd/yyyy"));
        // A full check is asked for once: the setting goes back to 0 before the run starts, so it
        // is used up even if the run then fails.
        run.FullCheck = Settings->FileDateTimeCompare() == 1;
        if (run.FullCheck)
            Settings->SetFileDateTimeCompare(0);
    }
    try {
        DailyResult = run.Execute();
    } catch (...) {
        // The run names its own failures; whatever else escapes it still
        // ends the window, so that it can be closed.
        DailyResult = 2;
        ShowSummary({TDailyProcessing::StartCaption() + QStringLiteral(": the run stopped unexpectedly; the daily "
                                                                       "log (OvrNight.Log) has what it did.")},
                    {});
        SetTitle(QStringLiteral("Daily Processing Failed"));
    }
    // `run` is local to this method, so what callers read from the form afterwards is copied out
    // here, also after an exception.
    ProcessDate = run.ProcessDate;
    FailureFlags = run.FailureFlags;
    log_->Close();
    finished_ = true;
    CloseBtn->setEnabled(true);
    CloseBtn->setFocus();
    if (ActiveCompany && rememberedCompany > 0 && ActiveCompany->CompanyId != rememberedCompany)
        ActiveCompany->Visit(rememberedCompany);
    // A run that named failures or notes waits for the clerk's Close, so they
    // are read.
    bool updatePending = false;
    try {
        // The pending update is asked about last, and only for a successful run with nothing to
        // read. A standard exception from the question counts as no update, leaving the window
        // open.
        updatePending = DailyResult == 1 && !hasFailures_ && !hasNotes_ && steps_->UpdatePending();
    } catch (const std::exception&) {
        updatePending = false;
    }
    // click() does nothing on a disabled button, so this relies on Close having been enabled
    // above.
    if (updatePending)
        CloseBtn->click();
}

void TOvernightForm::CloseBtnClick() { done(DailyResult); }

void TOvernightForm::ShowCompany(const QString& name) { CompanyLabel->setText(name); }

void TOvernightForm::SetStepBold(int step, bool bold) {
    if (QLabel* label = StepLabel(step))
        setBold(label, bold);
}

// A cell that has received the cross keeps it: a later successful mark only shows the image again.
// Cells outside the grid, such as column 8, are ignored.
void TOvernightForm::Mark(int step, int column, bool failed) {
    QLabel* image = StatusImage(step, column);
    if (!image)
        return;
    if (failed)
        image->setPixmap(RedX->pixmap());
    image->setVisible(true);
}

void TOvernightForm::SetTitle(const QString& title) { TitleLabel->setText(title); }

void TOvernightForm::ShowWaiting(const QString& text) {
    WaitLabel->setText(text);
    WaitLabel->setVisible(!text.isEmpty());
    // Clearing the text also drops the minimum width, so the hidden label no longer asks for 560
    // pixels.
    WaitLabel->setMinimumWidth(text.isEmpty() ? 0 : 560);
    fitOnScreen();
}

namespace {

// "<heading>" and the entries, as many as the window holds (the daily log
// keeps every line); empty without entries.
QString overnightSummaryText(const QString& heading, const QStringList& entries, int room) {
    // With 8 entries and room for 6, the text is the heading, six entries and "... and 2 more".
    if (entries.isEmpty())
        return {};
    QStringList lines{heading};
    lines << entries.mid(0, room);
    if (entries.size() > room)
        lines << QStringLiteral("... and %1 more in the daily log (OvrNight.Log).").arg(entries.size() - room);
    return ShownLineBreaks(lines.join(QLatin1Char('\n')));
}

} // namespace

void TOvernightForm::ShowSummary(const QStringList& failures, const QStringList& notes) {
    // StartDaily reads both flags after the run to decide whether the window may close by itself.
    hasFailures_ = !failures.isEmpty();
    hasNotes_ = !notes.isEmpty();
    constexpr int shown = 6;
    const int failuresShown = std::min<int>(int(failures.size()), shown);
    SummaryLabel->setText(overnightSummaryText(QStringLiteral("Failed:"), failures, shown));
    // Notes get the room failures leave, but at least one line: 4 failures leave 2 notes, 6 or
    // more leave 1.
    NotesLabel->setText(overnightSummaryText(QStringLiteral("Notes:"), notes, std::max(1, shown - failuresShown)));
    for (QLabel* label : {SummaryLabel, NotesLabel}) {
        label->setVisible(!label->text().isEmpty());
        // Wide enough that a reason reads in a few lines; the window grows
        // to show it whole.
        label->setMinimumWidth(label->text().isEmpty() ? 0 : 560);
    }
    fitOnScreen();
}

void TOvernightForm::fitOnScreen() {
    // Centred on the screen at the size its rows need in the font in use:
    // the width its widest row needs, the height its rows need at that width
    // (the reasons wrap), never past the screen's work area.
    if (layout())
        layout()->activate();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    // The present width is one of the candidates, so the window doesn't narrow when text is
    // cleared, while its height may shrink.
    const int w = std::min(std::max({width(), minimumSizeHint().width(), sizeHint().width()}), area.width());
    int h = std::max(minimumSizeHint().height(), sizeHint().height());
    if (layout() && layout()->hasHeightForWidth())
        h = std::max(h, layout()->totalHeightForWidth(w));
    resize(w, std::min(h, area.height()));
    const QPoint centred = area.center() - rect().center();
    // For a window as wide as the area, right() - width() is one less than left(); the inner max
    // keeps qBound's upper limit from falling below its lower one.
    move(qBound(area.left(), centred.x(), std::max(area.left(), area.right() - width())),
         qBound(area.top(), centred.y(), std::max(area.top(), area.bottom() - height())));
}

void TOvernightForm::Pump() {
    // Pump: the night's steps run one after another on the window thread,
    // unattended and between transactions; its window shows each step's mark.
    plat::pumpEventsHoldingInput();
}

// A forced run skips the journal check and always opens the window.
int TOvernightForm::Run(bool forced, QWidget* owner) {
    if (!forced && AppPaths && Settings) {
        // A run that finished with success before the program was cut off
        // returns success at once, so the schedule moves once.
        TDailyJournal journal(TDailyJournal::FileIn(AppPaths->DataRoot));
        if (journal.SucceededFor(Settings->NextDailyProcessingTime()))
            return 1;
    }
    TOvernightForm form(owner);
    form.ForcedRun = forced;
    return form.exec();
}
