#include "companion/PdfFormResources.h"

#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace folvex {

PreparedForm SupplyFormResources(const QByteArray& pdf) {
    PreparedForm out;
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processMemoryFile("form", pdf.constData(), static_cast<size_t>(pdf.size()));
        QPDFObjectHandle root = doc.getRoot();
        QPDFObjectHandle form = root.getKey("/AcroForm");
        if (!form.isDictionary())
            return out; // no form: nothing is edited
        QPDFObjectHandle resources = form.getKey("/DR");
        if (resources.isDictionary() && resources.getKey("/Font").isDictionary())
            return out; // the form has its own resources: the file stays as it is
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            form.replaceKey("/DR", resources);
        }
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        fonts.replaceKey("/Helv", doc.makeIndirectObject(QPDFObjectHandle::parse(
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
        fonts.replaceKey("/ZaDb", doc.makeIndirectObject(QPDFObjectHandle::parse(
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>")));
        if (!form.hasKey("/DA"))
            form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        QPDFWriter writer(doc);
        writer.setOutputMemory();
        writer.write();
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        out.bytes = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
        out.supplied = true;
    } catch (const std::exception&) {
        out = PreparedForm{};
        out.unreadable = true;
    }
    return out;
}

} // namespace folvex
