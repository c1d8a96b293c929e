// Child process for the two-process tests of the stand-in host: a second
// station on the same stand-in folder.
//   standin_helper deals <folder> <account> <prefix> <count>
// logs on as CMF1/CLERK1 (password PW1), opens a session and sends <count>
// deal requests with the controls <prefix>1 ... <prefix><count>, each also
// taking one plate from the account's pool "PLATE"; prints "plate <item>" for
// every plate taken and "ok <n>" after every send; "error <text>" (exit 2).
//   standin_helper read <folder> <account> <control>
// prints "deal <state> <transType> <lastAnswer>" of a recorded deal, or "none".
#include "host/exchange/TParse.h"
#include "host/standin/HostStandIn.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray dealRequest(const QString& account, const QString& control) {
    host::MemoryRow row;
    for (const THostField& f : TParse::FieldTable(hmkTransaction))
        row.addField(f.name, f.name == "Section9");
    row.setFieldText("StateCode", "MD01");
    row.setFieldText("CompanyCode", account);
    row.setFieldText("TransType", "REGT");
    row.setFieldText("Control", control);
    row.setFieldText("Own1LastName", "HELPER");
    QString text;
    TParse::BuildMessage(row, text, hmkTransaction);
    return text.toLatin1();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: standin_helper deals|read <folder> <account> ...\n");
        return 1;
    }
    try {
        HostStandIn host(args[2]);
        const QString account = args[3];
        if (args[1] == "read") {
            const auto deal = host.store().deal(account, args[4]);
            if (!deal)
                std::printf("none\n");
            else
                std::printf("deal %s %s %s\n", qPrintable(deal->state), qPrintable(deal->transType),
                            qPrintable(deal->lastAnswer));
            return 0;
        }
        if (args.size() < 6 || !host.PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", "") ||
            host.QelHostOpen(0, "CLERK1", "PLOVANMD") != 0) {
            std::printf("error log-on\n");
            return 2;
        }
        const int count = args[5].toInt();
        for (int n = 1; n <= count; ++n) {
            const QString control = args[4] + QString::number(n);
            const QString plate = host.store().takeFromPool(account, "PLATE", control);
            if (!plate.isEmpty())
                std::printf("plate %s\n", qPrintable(plate));
            QByteArray buffer = dealRequest(account, control);
            quint16 length = quint16(buffer.size());
            buffer.resize(HostBufferSize, '\0');
            const int result = host.QelHostSendRcv(buffer, length, account, "T01");
            if (result != 1) {
                std::printf("error result %d\n", result);
                return 2;
            }
            std::printf("ok %d\n", n);
            std::fflush(stdout);
        }
        host.QelHostClose();
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        return 2;
    }
    return 0;
}
