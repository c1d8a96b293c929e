#pragma once

#include "core/CoreHooks.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/TCacheValues.h"
#include "host/standin/HostStandIn.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "services/web/WebServiceFrame.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTextStream>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

inline constexpr char kCmf[] = "D1234";
inline constexpr char kUser[] = "CLERK1";
inline constexpr char kPassword[] = "Secret-77";
inline constexpr char kApp[] = "PLOVANAPP0000001";
inline constexpr char kRegKey[] = "\\Software\\QEL\\PLOVAN";

// A temporary data root, the host library stand-in installed as the host
// link, a web-service stand-in installed as the library, and a clerk logged
// on as the log-on does it (the credential cache filled, token and ticket
// fetched).
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
        // Freed after AppPaths changes and before ConfigIniFile is used, so settings are opened
        // under this test's root.
        FreeIniFiles();
        ConfigIniFile()->WriteValue("UserID", kUser, ivString);
        host_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*host_);
        host_->addUser(kCmf, kUser, kPassword, "Pat Clerk", "YN", "", region());
        FreeCacheValues();
        InDailyProcessing = false;
        web_ = std::make_unique<ScopedWebServices>(stand_);
        SetServiceOpener([this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        });
    }

    // Undoes SetUp roughly in reverse. The opener goes first because it captures this fixture, the
    // link goes before the host it was built on, and AppPaths is cleared before paths_ frees its
    // object.
    void TearDown() override {
        SetServiceOpener(nullptr);
        web_.reset();
        FreeCacheValues();
        link_.reset();
        host_.reset();
        db::Database::closeAll();
        FreeIniFiles();
        AppPaths = nullptr;
    }

    // Called from SetUp, not from a constructor, so an override in a derived fixture takes effect.
    virtual QString region() const { return QStringLiteral("TEST"); }

    // The log-on: authenticate, fill the cache, fetch token and ticket.
    TCacheValues& logOn(int expirySeconds = 1800) {
        TCacheValues& cache = CacheValues();
        // EXPECT and not ASSERT, as GoogleTest's fatal checks need a function that returns void.
        // This call also has to precede GetLastPassword below.
        EXPECT_TRUE(host_->PreAuthenticate(kCmf, kUser, kPassword, kApp, kRegKey, "", "", ""));
        UpdateCacheValues(cache, kApp, kUser, "MD", kCmf, "", expirySeconds, "", host_->GetLastPassword(), kRegKey);
        QString token, ticket;
        FetchToken(cache, true, token);
        FetchTicket(cache, true, ticket);
        stand_.ResetControls();
        return cache;
    }

    // "n=value" lines of a fixture file: the slot values a request must carry.
    static QList<QPair<int, QString>> slotFixture(const QString& name) {
        QList<QPair<int, QString>> list;
        QFile file(testing_support::testDataPath("services/" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.trimmed().isEmpty() || line.startsWith('#'))
                continue;
            // Splits at the first equals sign only: "17=a=b" gives slot 17 with the value "a=b".
            // Spaces in the value are kept.
            const int eq = line.indexOf('=');
            list.append({line.left(eq).toInt(), line.mid(eq + 1)});
        }
        return list;
    }

    // Every slot the fixture names has its value in the captured request.
    static void expectSlots(const WebServiceStandIn::Captured& request, const QString& fixture) {
        for (const auto& [slot, value] : slotFixture(fixture))
            EXPECT_EQ(request.values.value(slot - 1).toStdString(), value.toStdString())
                << fixture.toStdString() << " slot " << slot;
    }

    QStringList boxes() { return ui_->texts(); }

    // Members are destroyed in reverse order, so the data root outlasts the objects below that
    // work in it.
    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ScopedHostLink> link_;
    WebServiceStandIn stand_;
    std::unique_ptr<ScopedWebServices> web_;
    QStringList opened_;
};
