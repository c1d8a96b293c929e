/*
 * Puts the reference-data choices for fuel, colour and body into the field model, replacing a
 * box's list only when its source gives at least one item. The text lists go through the reader
 * function the caller passes in, so Fill does not depend on a folder itself, while TblsLines
 * offers the reading from the configured one.
 */
#include "entry/model/vehicle/VehicleCodeLists.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/TRegDataModule.h"
#include "entry/model/fields/FieldModel.h"

using F = FieldId;

namespace {

// The file's non-blank lines: blank lines would be items without a code.
QStringList items(const VehicleCodeLists::ReadLines& read, const char* fileName) {
    QStringList out;
    // An unset reader counts as an empty file.
    if (!read) return out;
    for (const QString& line : read(QString::fromLatin1(fileName)))
        if (!line.trimmed().isEmpty()) out << line;
    return out;
}

} // namespace

void VehicleCodeLists::Fill(FieldModel& model, const ReadLines& tblsLines, TRegDataModule* dataModule) {
    const QStringList fuels = items(tblsLines, FuelFile);
    if (!fuels.isEmpty()) model.setItems(F::mcbVehFuel, fuels);
    const QStringList colors = items(tblsLines, ColorFile);
    if (!colors.isEmpty()) {
        model.setItems(F::mcbColor, colors);
        model.setItems(F::mcbColor2, colors);
    }
    if (dataModule) {
        QStringList bodies;
        dataModule->ListBodies(bodies);
        if (!bodies.isEmpty()) model.setItems(F::mcbVehBody, bodies);
    }
}

QStringList VehicleCodeLists::TblsLines(const QString& fileName) {
    if (!AppPaths) return {};
    QString dir = AppPaths->TblsDir;
    // Either slash counts as a separator already present, so it is not doubled.
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
    return TextLines::Read(dir + fileName);
}
