#include "printing/stockforms/FormPictures.h"

#include "core/config/TQELApplication.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <cmath>

namespace {

QSet<QString>& logged() {
    static QSet<QString> names;
    return names;
}

QHash<QString, QImage>& samples() {
    static QHash<QString, QImage> cache;
    return cache;
}

// A site's picture is used when its width over height is within 3 % of the
// page's: anything else would stretch the form and move its boxes.
bool pageAspect(const QSize& size, const QSizeF& page) {
    if (size.isEmpty() || page.isEmpty())
        return false;
    const double have = double(size.width()) / size.height();
    const double want = page.width() / page.height();
    return std::abs(have - want) <= want * 0.03;
}

} // namespace

const QString& FormPictures::SampleMark() {
    static const QString mark = QStringLiteral("SAMPLE - NOT A STATE FORM");
    return mark;
}

QString& FormPictures::FolderOverride() {
    static QString folder;
    return folder;
}

QString FormPictures::Folder() {
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    return AppPaths ? AppPaths->DataRoot + QStringLiteral("FormPictures/") : QString();
}

void FormPictures::ResetLogged() { logged().clear(); }

QImage FormPictures::Picture(const FormBoxMap& map, const QString& fileBase, const QString& title,
                             const std::function<void(const QString&)>& log) {
    const QString folder = Folder();
    QString problem;
    if (folder.isEmpty()) {
        problem = QStringLiteral("no data folder");
    } else {
        QString found;
        for (const char* ext : {".png", ".tif", ".tiff"}) {
            const QString path = folder + fileBase + QString::fromLatin1(ext);
            if (QFileInfo::exists(path)) {
                found = path;
                break;
            }
        }
        if (found.isEmpty()) {
            problem = QStringLiteral("%1 not found").arg(folder + fileBase + QStringLiteral(".png/.tif"));
        } else {
            QImageReader reader(found);
            QImage image = reader.read();
            if (image.isNull())
                problem = QStringLiteral("%1 cannot be read: %2").arg(found, reader.errorString());
            else if (!pageAspect(image.size(), map.pageSize()))
                problem = QStringLiteral("%1 is %2x%3 pixels, not of the page's shape")
                              .arg(found)
                              .arg(image.width())
                              .arg(image.height());
            else
                return image;
        }
    }
    if (!logged().contains(fileBase)) {
        logged().insert(fileBase);
        if (log)
            log(QStringLiteral("Form picture %1: %2; the sample picture is printed").arg(fileBase, problem));
    }
    return Sample(map, title);
}

QImage FormPictures::Sample(const FormBoxMap& map, const QString& title, int dpi) {
    const QString key = map.formName() + QLatin1Char('@') + QString::number(dpi) + QLatin1Char('@') + title;
    const auto it = samples().constFind(key);
    if (it != samples().cend())
        return *it;

    const double scale = dpi / 72.0;
    const QSize size(qRound(map.pageSize().width() * scale), qRound(map.pageSize().height() * scale));
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.scale(scale, scale); // points from here on
        // Crisp lines: anti-aliased hairlines would fade at the 1-bit step.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1.0));
        const double w = map.pageSize().width();
        // Heading.
        QFont heading(QStringLiteral("Arial"), 14, QFont::Bold);
        p.setFont(heading);
        p.drawText(QRectF(18, 22, w - 36, 20), Qt::AlignHCenter | Qt::AlignTop, title);
        QFont markFont(QStringLiteral("Arial"), 9, QFont::Bold);
        p.setFont(markFont);
        p.drawText(QRectF(18, 44, w - 36, 12), Qt::AlignHCenter | Qt::AlignTop, SampleMark());
        // Boxes with their captions: check boxes with the caption to the
        // right, value boxes with the caption above.
        QFont captionFont(QStringLiteral("Arial"), 5);
        p.setFont(captionFont);
        for (const FormBox& b : map.boxes()) {
            if (b.caption.isEmpty())
                continue; // a fixed text of the form, printed as text
            // The outline stands a little off the value's box, so a value
            // never touches it.
            p.drawRect(b.checkBox ? b.rect : b.rect.adjusted(-2, -1, 2, 1));
            if (b.checkBox)
                p.drawText(QRectF(b.rect.right() + 2, b.rect.top(), 160, b.rect.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, b.caption);
            else
                p.drawText(QRectF(b.rect.left() + 1, b.rect.top() - 7, qMax(b.rect.width(), 120.0), 7),
                           Qt::AlignLeft | Qt::AlignBottom, b.caption);
        }
        // The sample mark again across the foot.
        p.setFont(markFont);
        p.drawText(QRectF(18, map.pageSize().height() - 32, w - 36, 12), Qt::AlignHCenter | Qt::AlignTop,
                   SampleMark());
    }
    // One bit a pixel: the page prints as a lossless black-and-white stream.
    const QImage mono = canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    samples().insert(key, mono);
    return mono;
}
