#include "host/standin/StandInFaults.h"

#include "host/exchange/HostLink.h"
#include "host/standin/StandInState.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <algorithm>

void StandInFaults::set(const QString& name, const QString& value) { state_.setValue("Fault:" + name, value); }

void StandInFaults::clear() { state_.db().execSql("DELETE FROM StandInState WHERE Name LIKE 'Fault:%'"); }

QString StandInFaults::value(const QString& name) { return state_.value("Fault:" + name); }

int StandInFaults::number(const QString& name) { return value(name).toInt(); }

void StandInFaults::throwIfGetterFault() {
    if (number(standin_fault::GetterError) != 0)
        throw HostLinkError(QStringLiteral("The host library could not read the value."));
}

void StandInFaults::replaceFileFaults(const QList<QPair<QString, QString>>& faults) {
    for (const QString& name : state_.value("RulesFileFaults").split(u',', Qt::SkipEmptyParts))
        state_.db().execSql("DELETE FROM StandInState WHERE Name = ?", {"Fault:" + name});
    QStringList names;
    for (const auto& [name, value] : faults) {
        set(name, value);
        names << name;
    }
    state_.setValue("RulesFileFaults", names.join(u','));
}

void StandInFaults::applyToReply(int& result, QString& reply) {
    const QString forced = value(standin_fault::SendResult).trimmed();
    if (!forced.isEmpty()) {
        // Text that is not a number gives 0, so a forced "abc" acts like "0" and clears the reply.
        result = forced.toInt();
        if (result != 1 && result != 2)
            reply.clear();
    }
    if (!reply.isEmpty() && number(standin_fault::NoPercent) != 0)
        reply = reply.section(u'%', 0, 0);
}

quint16 StandInFaults::putReply(QByteArray& buffer, const QString& reply) {
    const QByteArray bytes = reply.toLatin1().left(HostBufferSize - 1);
    buffer.fill('\0', HostBufferSize);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    int replyLength = int(bytes.size());
    if (number(standin_fault::Overlong) != 0) {
        // An empty reply still needs one filler byte, as the modulo below would otherwise divide
        // by zero.
        const QByteArray filler = bytes.isEmpty() ? QByteArray("X") : bytes;
        for (int i = 0; i < HostBufferSize; ++i)
            buffer[i] = filler.at(i % filler.size());
        replyLength = 5000;
    }
    replyLength += number(standin_fault::LengthDelta);
    // Clamping comes before the narrowing cast: a 3-byte reply with a delta of -5 reports 0
    // instead of wrapping to 65534.
    return quint16(std::clamp(replyLength, 0, 65535));
}
