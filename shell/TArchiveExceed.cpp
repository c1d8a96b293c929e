#include "shell/TArchiveExceed.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>
#include <zip.h>

namespace {

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && name != "." && name != ".." &&
           !name.contains(':');
}

bool isLink(zip_t* z, zip_uint64_t index) {
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &os, &attributes) != 0)
        return false;
    return os == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
}

} // namespace

bool TArchiveExceed::Extract(const QString& archiveFile, const QString& folder) {
    refused_.clear();
    error_.clear();
    int zerr = 0;
    zip_t* z = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &zerr);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        error_ = QStringLiteral("Cannot open %1: %2").arg(archiveFile, QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    QDir().mkpath(folder);
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.endsWith('/'))
            continue; // a folder entry carries nothing
        if (!isPlainName(name) || isLink(z, zip_uint64_t(i))) {
            refused_ << name;
            continue;
        }
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            error_ = QStringLiteral("Cannot read %1 of %2").arg(name, archiveFile);
            ok = false;
            break;
        }
        QSaveFile out(QDir(folder).filePath(name));
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(f);
            error_ = QStringLiteral("Cannot write %1").arg(out.fileName());
            ok = false;
            break;
        }
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            out.write(buffer, n);
        zip_fclose(f);
        if (n < 0 || !out.commit()) {
            error_ = QStringLiteral("Cannot extract %1 of %2").arg(name, archiveFile);
            ok = false;
        }
    }
    zip_discard(z);
    return ok;
}
