#include "tests/companion/PdfFixtures.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

namespace companion_fixtures {

QByteArray plainPdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(36);
        painter.setFont(font);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRect(40, 40, 200, 60 + i * 40), Qt::black);
            painter.drawText(QPoint(72, 300), QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
        }
    }
    return bytes;
}

QByteArray formPdf() {
    // Page 1 is 612 by 792 points; PDF y runs upwards.
    const QList<QByteArray> objects{
        // 1 catalog
        "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /AcroForm << /Fields [5 0 R 6 0 R 17 0 R] /NeedAppearances true "
        "/DR << /Font << /Helv 7 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>",
        // 2 pages
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        // 3 page 1
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R "
        "/Resources << /Font << /F1 7 0 R >> >> /Annots [5 0 R 6 0 R 17 0 R 12 0 R 14 0 R] >>",
        // 4 page 2
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R "
        "/Resources << /Font << /F1 7 0 R >> >> >>",
        // 5 text field
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (OwnerName) /V (Jane Roe) /Rect [100 650 400 680] "
        "/F 4 /P 3 0 R /DA (/Helv 12 Tf 0 g) >>",
        // 6 check box
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Lienholder) /V /Off /AS /Off /Rect [100 600 120 620] "
        "/F 4 /P 3 0 R /MK << /CA (4) >> /DA (/ZaDb 0 Tf 0 g) /AP << /N << /Yes 15 0 R /Off 16 0 R >> >> >>",
        // 7 font
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        // 8 page 1 content
        "",
        // 9 outlines
        "<< /Type /Outlines /First 10 0 R /Last 11 0 R /Count 2 >>",
        // 10, 11 bookmarks
        "<< /Title (Owner) /Parent 9 0 R /Next 11 0 R /Dest [3 0 R /XYZ 0 792 0] >>",
        "<< /Title (Vehicle) /Parent 9 0 R /Prev 10 0 R /Dest [4 0 R /XYZ 0 792 0] >>",
        // 12 web link
        "<< /Type /Annot /Subtype /Link /Rect [72 490 300 520] /Border [0 0 0] "
        "/A << /S /URI /URI (https://example.com/help) >> >>",
        // 13 page 2 content
        "",
        // 14 file link
        "<< /Type /Annot /Subtype /Link /Rect [72 400 300 430] /Border [0 0 0] "
        "/A << /S /URI /URI (file:///etc/passwd) >> >>",
        // 15, 16 check box appearances
        "",
        "",
        // 17 choice
        "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (Fuel) /Opt [(Gas) (Diesel) (Electric)] /V (Gas) "
        "/Rect [100 550 250 570] /F 4 /P 3 0 R /DA (/Helv 10 Tf 0 g) >>",
    };
    const QByteArray page1 = "BT /F1 18 Tf 72 720 Td (Title application) Tj ET\n"
                             "BT /F1 12 Tf 72 500 Td (Visit the portal) Tj ET\n"
                             "BT /F1 12 Tf 72 410 Td (Local file) Tj ET\n";
    const QByteArray page2 = "BT /F1 18 Tf 72 720 Td (Vehicle page) Tj ET\n";
    auto stream = [](const QByteArray& content) {
        return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream";
    };

    auto appearance = [](const QByteArray& content) {
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length " + QByteArray::number(content.size()) +
               " >>\nstream\n" + content + "endstream";
    };

    QByteArray out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        QByteArray body = objects[i];
        if (i + 1 == 8)
            body = stream(page1);
        else if (i + 1 == 13)
            body = stream(page2);
        else if (i + 1 == 15)
            body = appearance("0 g 2 2 16 16 re f\n");
        else if (i + 1 == 16)
            body = appearance("0 G 1 1 18 18 re S\n");
        out += QByteArray::number(i + 1) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

namespace {

QByteArray assemble(const QList<QByteArray>& objects) {
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray pageOfSizePdf(double widthPt, double heightPt) {
    const QByteArray content = "0 g 10 10 100 100 re f\n";
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(widthPt) + " " +
            QByteArray::number(heightPt) + "] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    });
}

QByteArray formWithoutResourcesPdf() {
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Plate) /V (ABC123) /Rect [100 650 400 680] /F 4 /P 3 0 R "
        "/DA (/Helv 12 Tf 0 g) >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Paid) /V /Off /AS /Off /Rect [100 600 120 620] /F 4 "
        "/P 3 0 R >>",
    };
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace companion_fixtures
