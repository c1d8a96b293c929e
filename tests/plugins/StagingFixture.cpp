/*
 * Prepares a company database with an empty RegtImport table and gives tests access to what an
 * import leaves behind. Fixture files are copied into the import folder, and after a run the rows
 * and the error log are read back. Expected rows come from text files and have the same form as
 * the rows read, so the two can be compared directly.
 */
#include "StagingFixture.h"

#include "core/data/TableDefs.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

StagingFixture::StagingFixture() {
    db::Database& database = db::Database::atPath(companyDir());
    db::SchemaOps::createTable(database, TableDefs::DefinitionNamed(TableDefs::tiRegtImport, "RegtImport"));
}

// Closes the databases opened through the shared layer, so none stays open for the next test.
StagingFixture::~StagingFixture() { db::Database::closeAll(); }

QString StagingFixture::copyFixture(const QString& relative, const QString& asName) const {
    const QString target =
        importDir() + "/" + (asName.isEmpty() ? QFileInfo(relative).fileName() : asName);
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(target);
    QFile::copy(testing_support::testDataPath("plugins/" + relative), target);
    // A copy takes over the permissions of its source, which may be read-only, while a plug-in may
    // need to rewrite the deal file.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QList<QHash<QString, QString>> StagingFixture::rows() const {
    QList<QHash<QString, QString>> result;
    db::Table table(companyDir(), "RegtImport");
    table.open();
    for (table.first(); !table.eof(); table.next()) {
        QHash<QString, QString> row;
        // Null fields are left out, so they match fields that an expected file does not mention.
        for (db::Field* f : table.fields())
            if (!f->isNull())
                row.insert(f->name(), f->asString());
        result.append(row);
    }
    table.close();
    return result;
}

QString StagingFixture::errorLog() const {
    return QString::fromUtf8(testing_support::readFile(importDir() + "/ImpError.log"));
}

QList<QHash<QString, QString>> expectedRows(const QString& relative) {
    const QString text =
        QString::fromUtf8(testing_support::readFile(testing_support::testDataPath("plugins/" + relative)));
    // Starts with one row, and each "--" line begins another, so the separator belongs between
    // records and not after the last.
    QList<QHash<QString, QString>> rows(1);
    for (const QString& line : text.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (line.trimmed() == "--") {
            rows.append(QHash<QString, QString>());
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them.
        const qsizetype eq = line.indexOf('=');
        QString value = line.mid(eq + 1);
        // Quotes make blanks at the ends of a value visible, as in " X". The length check keeps a
        // lone quote mark as it is.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        rows.last().insert(line.left(eq), value);
    }
    return rows;
}
