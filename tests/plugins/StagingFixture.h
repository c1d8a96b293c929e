#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// A company folder with an empty staging table RegtImport of the deal-record
// layout, an import folder for deal files, and the rows read back.
class StagingFixture {
public:
    StagingFixture();
    ~StagingFixture();

    QString companyDir() const { return company_.path(); }
    QString importDir() const { return import_.path(); }
    // The staging table's full path, as the program hands it to a plug-in.
    QString tablePath() const { return companyDir() + "/RegtImport.DB"; }
    // Copies a fixture of tests/data/plugins into the import folder; returns its path.
    QString copyFixture(const QString& relative, const QString& asName = {}) const;

    // Every row of RegtImport in table order: field -> value for each field
    // that holds a value.
    QList<QHash<QString, QString>> rows() const;
    // The import error log of the import folder ("" when there is none).
    QString errorLog() const;

private:
    QTemporaryDir company_;
    QTemporaryDir import_;
};

// Rows of an expected-rows fixture ("Field=Value" lines, "--" between rows,
// "#" comments; a value in double quotes keeps its blanks).
QList<QHash<QString, QString>> expectedRows(const QString& relative);
