#pragma once

#include "host/exchange/HostLink.h"
#include "host/exchange/TCacheValues.h"
#include "host/standin/HostStandIn.h"
#include "services/web/WebServiceFrame.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"
#include "services/imaging/DocImageStore.h"
#include "services/imaging/DocPageCodec.h"
#include "tests/common/RegFixture.h"
#include "core/shown/ShownDeal.h"

#include <QDir>
#include <QPainter>

// The company tables of RegFixture, a clerk logged on at the host stand-in and
// the web-service stand-in as the image service; one deal "C1001" with its
// Regt and Regt2 rows. BaseDir is the data root.
class ImagingFixture : public RegFixture {
public:
    void SetUp() override {
        RegFixture::SetUp();
        // The host must exist before the link, which is built on a reference to it.
        host_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*host_);
        host_->addUser("D1234", "CLERK1", "Secret-77", "Pat Clerk", "YN", "", "TEST");
        // The cached values are shared by the whole process, so whatever an earlier test left is
        // dropped before the log-on.
        FreeCacheValues();
        // Asks the virtual service() rather than using stand_, so a derived fixture can put its
        // own service in place.
        web_ = std::make_unique<ScopedWebServices>(service());
        TCacheValues& cache = CacheValues();
        // Has to succeed before UpdateCacheValues, which takes the password the host gives out
        // afterwards.
        ASSERT_TRUE(host_->PreAuthenticate("D1234", "CLERK1", "Secret-77", "PLOVANAPP0000001",
                                           "\\Software\\QEL\\PLOVAN", "", "", ""));
        UpdateCacheValues(cache, "PLOVANAPP0000001", "CLERK1", "MD", "D1234", "", 1800, "",
                          host_->GetLastPassword(), "\\Software\\QEL\\PLOVAN");
        QString token, ticket;
        FetchToken(cache, true, token);
        FetchTicket(cache, true, ticket);
        // Comes after the token and ticket calls, so a test starts without requests recorded
        // during set-up.
        service().ResetControls();
        addDeal(ShownDeal::Table(*module_), {{"Control", kControl}, {"TransactionStatus", "P"}});
        addDeal(ShownDeal::Detail(*module_), {{"Control", kControl}});
        baseDir_ = AppPaths->DataRoot;
    }

    void TearDown() override {
        // Released here rather than left to the destructor: a derived fixture's service object is
        // destroyed before this class's members, and web_ must not outlast the service it was
        // built on.
        web_.reset();
        FreeCacheValues();
        link_.reset();
        host_.reset();
        RegFixture::TearDown();
    }

    virtual WebServiceStandIn& service() { return stand_; }

    // A page image: `n` written large on white, 1-bit when `mono`.
    static QImage pageImage(int n, bool mono = true, QSize size = QSize(120, 160)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 48));
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
        // Position and width depend on n, so pages differ whatever font is available: page 1 has a
        // box 21 wide at (1, 1), page 2 one 22 wide at (2, 2).
        p.drawRect(n, n, 20 + n, 10);
        // Painting must be finished before the image is converted or returned.
        p.end();
        return mono ? image.convertToFormat(QImage::Format_Mono) : image;
    }

    static DocImagePage page(int n, const QString& name) {
        DocImagePage p;
        p.image = pageImage(n);
        p.record.FileName = name;
        return p;
    }

    QString field(const char* table, const char* name) {
        db::Table t(db::Database::CompanyAlias, QLatin1String(table));
        t.open();
        return t.locate(QStringLiteral("Control"), QString::fromLatin1(kControl)) ? t[QLatin1String(name)].asString()
                                                                                    : QStringLiteral("<none>");
    }

    QString folder() const { return DocImageStore::DealFolder(baseDir_, kControl); }

    // Saves pages 1..n as the deal's bundle through the store.
    QList<DocImagePage> saveBundle(int n) {
        QList<DocImagePage> pages;
        for (int i = 1; i <= n; ++i)
            pages << page(i, QStringLiteral("IMG_P%1.PNG").arg(i));
        // Save also writes the new document ids into these pages, so the returned list carries
        // them.
        const auto result = DocImageStore::Save(CacheValues(), baseDir_, kControl, QString(), pages);
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return pages;
    }

    int downloads() const {
        int n = 0;
        // Reads stand_ directly, so it counts nothing when a derived fixture supplies another
        // service. A request byte of 0 tells downloads from the other calls of the same operation.
        for (const auto& r : stand_.Requests())
            if (r.op == WebServiceStandIn::Op::DocImageService && r.requestByte == 0)
                ++n;
        return n;
    }

    static constexpr const char* kControl = "C1001";
    // Declared before web_, and host_ before link_, because members are destroyed in reverse order
    // and the scoped objects must go first.
    WebServiceStandIn stand_;
    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ScopedHostLink> link_;
    std::unique_ptr<ScopedWebServices> web_;
    QString baseDir_;
};
