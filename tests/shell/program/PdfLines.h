#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <poppler-qt6.h>

// The words of a written PDF's first page, line by line top to bottom, each
// line's words left to right joined by a blank: a print-out read back as
// the clerk reads it. Empty when the file holds no page.
inline QStringList pdfLines(const QString& path) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc || doc->numPages() < 1)
        return {};
    std::map<int, std::map<double, QString>> lines;
    for (const auto& word : std::unique_ptr<Poppler::Page>(doc->page(0))->textList()) {
        const QRectF box = word->boundingBox();
        lines[qRound(box.center().y() / 4)][box.left()] = word->text();
    }
    QStringList out;
    for (const auto& [y, words] : lines) {
        QStringList line;
        for (const auto& [x, text] : words)
            line << text;
        out << line.join(' ');
    }
    return out;
}
