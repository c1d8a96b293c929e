#include "printing/dmv/FormImport.h"

#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/FormKit.h"
#include "printing/dmv/TFldDefs.h"
#include "printing/printers/ReportError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace formkit {

namespace {

constexpr int kNameLength = 32;

// A character a descriptor name can hold: Windows-1252, printable, and
// nothing the report definition's CSV reading gives a meaning to.
bool fitChar(QChar c) {
    if (c.unicode() < 32 || c == QLatin1Char(',') || c == QLatin1Char('"'))
        return false;
    return c.unicode() < 0x80 || toWindows1252(c) != 0;
}

bool fitName(const QString& name) {
    if (name.isEmpty() || name.size() > kNameLength || name.contains(QLatin1String("//")))
        return false;
    for (QChar c : name)
        if (!fitChar(c))
            return false;
    return true;
}

QString cleaned(QString name) {
    for (QChar& c : name)
        if (!fitChar(c))
            c = QLatin1Char('_');
    name.replace(QLatin1String("//"), QLatin1String("_/"));
    return name;
}

// `name`, or with "~2", "~3"... within 32 characters while it is taken
// (names compare without regard to case, as the fill matches them).
QString unique(const QString& name, QSet<QString>& taken) {
    QString candidate = name;
    for (int n = 2; taken.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral("~%1").arg(n);
        candidate = name.left(kNameLength - int(suffix.size())) + suffix;
    }
    taken.insert(candidate.toLower());
    return candidate;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SheetError(QStringLiteral("Unable to write to ") + path);
}

QString kindText(PdfFormField::Kind kind) {
    switch (kind) {
    case PdfFormField::Kind::PushButton: return QStringLiteral("push button");
    case PdfFormField::Kind::Other: return QStringLiteral("signature or unknown field");
    default: return QStringLiteral("field");
    }
}

} // namespace

QString DescriptorName(const QString& pdfName) {
    if (fitName(pdfName))
        return pdfName;
    QString name = pdfName;
    name.remove(QRegularExpression(QStringLiteral("\\[\\d+\\]")));
    if (name.size() > kNameLength) {
        // The trailing parts of a dotted name say most about the field.
        const QStringList parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        QString tail;
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            const QString longer = tail.isEmpty() ? parts[i] : parts[i] + QLatin1Char('.') + tail;
            if (longer.size() > kNameLength)
                break;
            tail = longer;
        }
        name = tail.isEmpty() ? name.right(kNameLength) : tail;
    }
    name = cleaned(name);
    return name.isEmpty() ? QStringLiteral("Field") : name;
}

ImportResult ImportForm(const QString& pdfPath, const QString& outputDir, const QString& name) {
    if (!fitName(name) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        throw SheetError(QStringLiteral("The form name \"%1\" cannot name a file").arg(name));
    ImportResult result;
    PdfFormDocument pdf;
    QList<PdfFieldLayout> layouts;
    try {
        pdf = PdfFormDocument::open(pdfPath);
        layouts = pdf.fieldLayouts();
    } catch (const rpt::ReportError& e) {
        throw SheetError(e.message());
    }

    Sheet sheet;
    sheet.name = name;
    sheet.pages = pdf.pageCount();
    QSet<QString> taken;
    QStringList rows;
    for (const PdfFieldLayout& layout : layouts) {
        QList<PdfFieldLayout::Widget> widgets;
        for (const PdfFieldLayout::Widget& w : layout.widgets)
            if (w.pageIndex >= 0)
                widgets.append(w);
        if (widgets.isEmpty()) {
            result.notes << QStringLiteral("\"%1\": left out (on no page)").arg(layout.name);
            continue;
        }
        Field f;
        switch (layout.kind) {
        case PdfFormField::Kind::Text: f.kind = 1; break;
        case PdfFormField::Kind::Choice:
            f.kind = 1;
            result.notes << QStringLiteral("\"%1\": a choice field, imported as a text field").arg(layout.name);
            break;
        case PdfFormField::Kind::CheckBox: f.kind = 3; break;
        case PdfFormField::Kind::Radio: f.kind = 4; break;
        default:
            result.notes << QStringLiteral("\"%1\": left out (%2)").arg(layout.name, kindText(layout.kind));
            continue;
        }
        f.name = unique(DescriptorName(layout.name), taken);
        if (f.name != layout.name)
            result.notes << QStringLiteral("\"%1\": named \"%2\"").arg(layout.name, f.name);
        const auto place = [](const PdfFieldLayout::Widget& w) {
            Rect r;
            r.page = w.pageIndex + 1;
            r.left = w.rect.left();
            r.top = w.rect.bottom(); // the upper edge (y grows upwards)
            r.width = w.rect.width();
            r.height = w.rect.height();
            return r;
        };
        f.rect = place(widgets.first());
        f.textSize = layout.fontSize;
        if (f.kind == 4) {
            QSet<QString> states;
            for (const PdfFieldLayout::Widget& w : widgets) {
                QString state = DescriptorName(w.state.isEmpty() ? QStringLiteral("Button") : w.state);
                if (state != w.state)
                    result.notes << QStringLiteral("\"%1\": button \"%2\" named \"%3\"").arg(f.name, w.state, state);
                f.buttons.append({unique(state, states), place(w)});
            }
        } else if (widgets.size() > 1) {
            result.notes << QStringLiteral("\"%1\": shown %2 times; only its first place (page %3) is filled")
                                .arg(f.name)
                                .arg(widgets.size())
                                .arg(f.rect.page);
        }
        sheet.fields.append(f);
        // GroupName,EFormFieldName,SubGroupName,Caption,TableName,DataName,StaticVal,FieldCode,Checked
        rows << QStringLiteral("Page %1,%2,,,,,,Normal,0").arg(f.rect.page).arg(f.name);
        if (f.kind == 4) {
            QStringList states;
            for (const auto& b : f.buttons)
                states << b.first;
            rows << QStringLiteral("// %1: radio buttons %2").arg(f.name, states.join(QLatin1Char(' ')));
        }
    }
    if (sheet.fields.isEmpty())
        throw SheetError(QStringLiteral("%1 has no text, check box or radio field to import").arg(pdfPath));
    result.fields = int(sheet.fields.size());

    QByteArray template_;
    try {
        pdf.removeFields();
        template_ = pdf.toBytes();
    } catch (const rpt::ReportError& e) {
        throw SheetError(e.message());
    }
    QByteArray definition =
        "GroupName,EFormFieldName,SubGroupName,Caption,TableName,DataName,StaticVal,FieldCode,Checked\r\n"
        "// Imported from " + QFileInfo(pdfPath).fileName().toUtf8() +
        ": map each row to the deal's data and set Checked to 1.\r\n";
    for (const QString& row : rows) {
        QByteArray line;
        for (QChar c : row)
            line.append(char(c.unicode() < 0x80 ? c.unicode() : toWindows1252(c)));
        definition += line + "\r\n";
    }

    const QString dir = QDir(outputDir).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(dir))
        throw SheetError(QStringLiteral("Unable to make the folder ") + dir);
    // Each file is replaced whole; the definition goes last, so a triple is
    // never taken up with a new definition over old descriptors.
    writeFile(dir + name + QStringLiteral(".flds"), FieldDescriptors(sheet));
    writeFile(dir + name + QStringLiteral(".pdx"), template_);
    writeFile(dir + name + QStringLiteral(".rptd"), definition);
    return result;
}

} // namespace formkit
