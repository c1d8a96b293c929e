/*
 * Passes a form's cursor calls on to the data set; only first() opens a closed one, which until
 * then reads as empty and at its end.
 */
#include "printing/hub/TQueryDataSource.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

void TQueryDataSource::first() {
    if (!ds_.active())
        ds_.open();
    ds_.first();
}

void TQueryDataSource::next() { ds_.next(); }

void TQueryDataSource::prior() { ds_.prior(); }

bool TQueryDataSource::eof() const { return !ds_.active() || ds_.eof(); }

bool TQueryDataSource::isEmpty() const { return !ds_.active() || const_cast<db::DataSet&>(ds_).isEmpty(); }

QString TQueryDataSource::fieldText(const QString& name) const { return ds_.fieldByName(name).asString(); }
