/*
 * Gives a database test its own temporary folder and helpers that build small tables in the
 * database there. SetUp fills folder, which base and sub read, so the helpers work only after it
 * has run. TearDown closes the databases before the dir member is destroyed and removes the folder
 * with its files.
 */
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary data folder with its database for one test.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
    }
    void TearDown() override { db::Database::closeAll(); }

    db::Database& base() { return db::Database::atPath(folder); }

    QString sub(const QString& name)
    {
        QDir(folder).mkpath(name);
        return folder + QLatin1Char('/') + name;
    }

    // A table with an alpha key, a few typed fields and rows "A".."E" when `rows`.
    void makeKeyed(const QString& name, bool rows = true)
    {
        db::TableDef def;
        def.name = name;
        def.fields = {{"Code", db::FieldType::Alpha, 8},
                      {"Name", db::FieldType::Alpha, 10},
                      {"Qty", db::FieldType::Integer, 0},
                      {"Flag", db::FieldType::Logical, 0},
                      {"Day", db::FieldType::Date, 0},
                      {"Fee", db::FieldType::Money, 0}};
        // The unnamed index is the key, on Code. ByName has the case-insensitive flag set, so
        // Alpha and bravo sort by letter and not by case.
        def.indexes = {{"", {"Code"}, true, true, false, false}, {"ByName", {"Name"}, false, false, true, false}};
        db::SchemaOps::createTable(base(), def);
        if (rows) {
            db::Table t(base(), name);
            t.open();
            // Added out of key order: Qty is 1 for C, 2 for A, 3 for E, 4 for B and 5 for D. Read
            // by Code, Qty therefore runs 2, 4, 1, 5, 3.
            const char* codes[] = {"C", "A", "E", "B", "D"};
            const char* names[] = {"charlie", "Alpha", "echo", "bravo", "Delta"};
            for (int i = 0; i < 5; ++i) {
                t.append();
                t["Code"].setAsString(QString::fromLatin1(codes[i]));
                t["Name"].setAsString(QString::fromLatin1(names[i]));
                t["Qty"].setAsInteger(i + 1);
                t.post();
            }
        }
    }

    // An unkeyed table with one alpha field and rows in the given order.
    void makeUnkeyed(const QString& name, const QStringList& values)
    {
        db::TableDef def;
        def.name = name;
        def.fields = {{"Val", db::FieldType::Alpha, 20}, {"N", db::FieldType::Integer, 0}};
        db::SchemaOps::createTable(base(), def);
        db::Table t(base(), name);
        t.open();
        int n = 0;
        for (const QString& v : values) {
            t.append();
            t["Val"].setAsString(v);
            t["N"].setAsInteger(++n);
            t.post();
        }
    }

    static QStringList column(db::DataSet& t, const QString& field)
    {
        QStringList out;
        // Moves the data set's own cursor and leaves it past the last row.
        for (t.first(); !t.eof(); t.next())
            out << t[field].asString();
        return out;
    }

    QTemporaryDir dir;
    QString folder;
};
