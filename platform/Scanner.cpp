#include "platform/Scanner.h"

#include "platform/LibraryThreads.h"
#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"
#include "platform/ScannerThread.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include <sane/sane.h>
#include <sane/saneopts.h>

namespace plat {

namespace {

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The scanning library's functions, loaded at the first call of the SANE
// layer (on its thread, as every call) rather than at every start.
struct SaneLibrary {
    decltype(&::sane_init) sane_init;
    decltype(&::sane_exit) sane_exit;
    decltype(&::sane_get_devices) sane_get_devices;
    decltype(&::sane_open) sane_open;
    decltype(&::sane_close) sane_close;
    decltype(&::sane_get_option_descriptor) sane_get_option_descriptor;
    decltype(&::sane_control_option) sane_control_option;
    decltype(&::sane_get_parameters) sane_get_parameters;
    decltype(&::sane_start) sane_start;
    decltype(&::sane_read) sane_read;
    decltype(&::sane_cancel) sane_cancel;
    decltype(&::sane_strstatus) sane_strstatus;
};

// Throws LibraryMissing when the library or one of its functions is missing.
const SaneLibrary& sane() {
    static const SaneLibrary library = [] {
        const OnDemandLibrary loaded(runtime_library::Sane, "scanning");
        SaneLibrary functions{};
        loaded.bind(functions.sane_init, "sane_init");
        loaded.bind(functions.sane_exit, "sane_exit");
        loaded.bind(functions.sane_get_devices, "sane_get_devices");
        loaded.bind(functions.sane_open, "sane_open");
        loaded.bind(functions.sane_close, "sane_close");
        loaded.bind(functions.sane_get_option_descriptor, "sane_get_option_descriptor");
        loaded.bind(functions.sane_control_option, "sane_control_option");
        loaded.bind(functions.sane_get_parameters, "sane_get_parameters");
        loaded.bind(functions.sane_start, "sane_start");
        loaded.bind(functions.sane_read, "sane_read");
        loaded.bind(functions.sane_cancel, "sane_cancel");
        loaded.bind(functions.sane_strstatus, "sane_strstatus");
        return functions;
    }();
    return library;
}

// An open device, closed when it goes (on the scanner thread).
class Handle {
public:
    explicit Handle(const QString& device) {
        const SANE_Status status = sane().sane_open(device.toUtf8().constData(), &h_);
        if (status != SANE_STATUS_GOOD)
            throw std::runtime_error(sane().sane_strstatus(status));
    }
    ~Handle() {
        if (h_)
            sane().sane_close(h_);
    }
    SANE_Handle get() const { return h_; }

    // The option's number, or -1.
    int find(const char* name) const {
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane().sane_get_option_descriptor(h_, i);
            if (!d)
                return -1;
            if (d->name && qstrcmp(d->name, name) == 0)
                return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
        }
    }
    const SANE_Option_Descriptor* desc(int i) const { return sane().sane_get_option_descriptor(h_, i); }

    QStringList stringList(const char* name) const {
        QStringList list;
        const int i = find(name);
        if (i < 0)
            return list;
        const SANE_Option_Descriptor* d = desc(i);
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                list << text(*s);
        return list;
    }
    QList<int> numbers(const char* name, bool& range) const {
        QList<int> list;
        range = false;
        const int i = find(name);
        if (i < 0)
            return list;
        const SANE_Option_Descriptor* d = desc(i);
        const auto value = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(w)) : int(w); };
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                list << value(d->constraint.word_list[k]);
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            range = true;
            list << value(d->constraint.range->min) << value(d->constraint.range->max);
        }
        return list;
    }
    bool getNumber(const char* name, double& out) const {
        const int i = find(name);
        if (i < 0)
            return false;
        const SANE_Option_Descriptor* d = desc(i);
        SANE_Word w = 0;
        if (d->size < SANE_Int(sizeof(SANE_Word)) ||
            sane().sane_control_option(h_, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
            return false;
        out = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
        return true;
    }
    // Sets an option by name from text; false when it is missing or refused.
    bool set(const QString& name, const QString& value) {
        const int i = find(name.toUtf8().constData());
        if (i < 0)
            return false;
        const SANE_Option_Descriptor* d = desc(i);
        SANE_Int info = 0;
        if (d->type == SANE_TYPE_STRING) {
            QByteArray buf = value.toUtf8();
            buf.resize(qMax<qsizetype>(d->size, buf.size() + 1), '\0');
            return sane().sane_control_option(h_, i, SANE_ACTION_SET_VALUE, buf.data(), &info) == SANE_STATUS_GOOD;
        }
        SANE_Word w = 0;
        if (d->type == SANE_TYPE_FIXED)
            w = SANE_FIX(value.toDouble());
        else if (d->type == SANE_TYPE_BOOL)
            w = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        else if (d->type == SANE_TYPE_INT)
            w = value.toInt();
        else
            return false;
        return sane().sane_control_option(h_, i, SANE_ACTION_SET_VALUE, &w, &info) == SANE_STATUS_GOOD;
    }

private:
    SANE_Handle h_ = nullptr;
};

// One frame of the device as an image; null with `error` on a failure.
QImage readFrame(SANE_Handle h, QString& error) {
    SANE_Parameters p{};
    SANE_Status status = sane().sane_get_parameters(h, &p);
    if (status != SANE_STATUS_GOOD) {
        error = text(sane().sane_strstatus(status));
        return {};
    }
    QByteArray data;
    QByteArray chunk(64 * 1024, '\0');
    for (;;) {
        SANE_Int got = 0;
        status = sane().sane_read(h, reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(chunk.size()), &got);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            error = text(sane().sane_strstatus(status));
            return {};
        }
        data.append(chunk.constData(), got);
        ScannerThread::alive();
    }
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0) {
        error = QStringLiteral("The scanner delivered no picture.");
        return {};
    }
    const int lines = int(data.size() / p.bytes_per_line);
    const int w = p.pixels_per_line;
    QImage image;
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        image = QImage(w, lines, QImage::Format_Mono);
        image.setColorCount(2);
        image.setColor(0, qRgb(255, 255, 255)); // SANE: a set bit is black
        image.setColor(1, qRgb(0, 0, 0));
        for (int y = 0; y < lines; ++y)
            memcpy(image.scanLine(y), data.constData() + qsizetype(y) * p.bytes_per_line,
                   size_t(qMin(p.bytes_per_line, int(image.bytesPerLine()))));
    } else if (p.format == SANE_FRAME_GRAY && (p.depth == 8 || p.depth == 16)) {
        image = QImage(w, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            const uchar* src = reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                dst[x] = p.depth == 8 ? src[x] : uchar(reinterpret_cast<const quint16*>(src)[x] >> 8);
        }
    } else if (p.format == SANE_FRAME_RGB && p.depth == 8) {
        image = QImage(w, lines, QImage::Format_RGB888);
        for (int y = 0; y < lines; ++y)
            memcpy(image.scanLine(y), data.constData() + qsizetype(y) * p.bytes_per_line, size_t(w) * 3);
    } else {
        error = QStringLiteral("The scanner delivered a picture format this program does not read.");
        return {};
    }
    return image;
}

// How long a call into the library may go without a sign of life (a page
// starting, a block of data arriving) before its caller stops waiting. Some
// devices warm their lamp up inside sane_start for a minute.
constexpr int kSilenceMs = 120000;
// How long a page that ended early waits for the backend's own threads to
// come to rest before the batch is cancelled. They rest within moments; the
// bound only keeps a thread that waits on a lock for good from holding the
// batch.
constexpr int kReaderSettleMs = 30000;

class SaneScanner : public Scanner {
public:
    SaneScanner()
        : initialised_(std::make_shared<std::atomic<bool>>(false)),
          thread_([ok = initialised_] {
              // Without the library every call throws LibraryMissing.
              try {
                  SANE_Int version = 0;
                  *ok = sane().sane_init(&version, nullptr) == SANE_STATUS_GOOD;
              } catch (const LibraryMissing&) {
              }
          },
                  [ok = initialised_] {
                      if (*ok)
                          sane().sane_exit();
                  },
                  kSilenceMs) {}

    QList<ScannerDevice> Devices() override {
        try {
            return listDevices();
        } catch (const ScannerSilent& e) {
            qWarning("Scanner: listing the devices: %s", e.what());
            return {};
        }
    }

    // Throws ScannerSilent, as every call below, when the library stops answering.
    ScannerCaps Capabilities(const QString& device) override { return capabilities(device); }

    ScanBatch Scan(const ScanRequest& r) override {
        auto sofar = std::make_shared<Received>();
        try {
            return scan(r, sofar);
        } catch (const ScannerSilent& e) {
            // The pages received before the driver stopped answering are kept,
            // and so is the device's own error when it gave one first.
            std::lock_guard lock(sofar->mutex);
            ScanBatch batch = sofar->batch;
            if (batch.error.isEmpty())
                batch.error = QString::fromUtf8(e.what());
            return batch;
        }
    }

private:
    // What a batch has received so far, for a caller that stops waiting.
    struct Received {
        std::mutex mutex;
        ScanBatch batch;
    };

    QList<ScannerDevice> listDevices() {
        return thread_.run<QList<ScannerDevice>>([] {
            QList<ScannerDevice> list;
            const SANE_Device** devices = nullptr;
            if (sane().sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices)
                return list;
            for (const SANE_Device** d = devices; *d; ++d)
                list << ScannerDevice{text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)};
            return list;
        });
    }

    ScannerCaps capabilities(const QString& device) {
        return thread_.run<ScannerCaps>([device] {
            Handle h(device);
            ScannerCaps caps;
            caps.sources = h.stringList(SANE_NAME_SCAN_SOURCE);
            caps.modes = h.stringList(SANE_NAME_SCAN_MODE);
            bool range = false;
            caps.depths = h.numbers(SANE_NAME_BIT_DEPTH, range);
            caps.resolutions = h.numbers(SANE_NAME_SCAN_RESOLUTION, caps.resolutionIsRange);
            double v = 0;
            if ((caps.hasBrightness = h.getNumber(SANE_NAME_BRIGHTNESS, v)))
                caps.brightness = int(v);
            if ((caps.hasContrast = h.getNumber(SANE_NAME_CONTRAST, v)))
                caps.contrast = int(v);
            if ((caps.hasThreshold = h.getNumber(SANE_NAME_THRESHOLD, v)))
                caps.threshold = int(v);
            const auto rangeOf = [&h](const char* name, int& min, int& max) {
                bool isRange = false;
                const QList<int> r = h.numbers(name, isRange);
                if (isRange && r.size() == 2 && r[0] < r[1]) {
                    min = r[0];
                    max = r[1];
                }
            };
            rangeOf(SANE_NAME_BRIGHTNESS, caps.brightnessMin, caps.brightnessMax);
            rangeOf(SANE_NAME_CONTRAST, caps.contrastMin, caps.contrastMax);
            rangeOf(SANE_NAME_THRESHOLD, caps.thresholdMin, caps.thresholdMax);
            if ((caps.pageLoadedSensor = h.getNumber("page-loaded", v)))
                caps.pageLoaded = v != 0;
            double tl = 0, br = 0;
            if (h.getNumber(SANE_NAME_SCAN_TL_X, tl) && h.getNumber(SANE_NAME_SCAN_BR_X, br))
                caps.widthMm = br - tl;
            if (h.getNumber(SANE_NAME_SCAN_TL_Y, tl) && h.getNumber(SANE_NAME_SCAN_BR_Y, br))
                caps.heightMm = br - tl;
            return caps;
        });
    }

    ScanBatch scan(const ScanRequest& r, const std::shared_ptr<Received>& sofar) {
        return thread_.run<ScanBatch>([r, sofar] {
            ScanBatch batch;
            const auto publish = [&] {
                std::lock_guard lock(sofar->mutex);
                sofar->batch = batch;
            };
            std::unique_ptr<Handle> h;
            try {
                h = std::make_unique<Handle>(r.device);
            } catch (const std::exception& e) {
                batch.error = QString::fromUtf8(e.what());
                return batch;
            }
            if (!r.source.isEmpty())
                h->set(QStringLiteral(SANE_NAME_SCAN_SOURCE), r.source);
            if (!r.mode.isEmpty())
                h->set(QStringLiteral(SANE_NAME_SCAN_MODE), r.mode);
            if (r.depth > 0)
                h->set(QStringLiteral(SANE_NAME_BIT_DEPTH), QString::number(r.depth));
            if (r.resolution > 0)
                h->set(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), QString::number(r.resolution));
            if (r.setBrightness)
                h->set(QStringLiteral(SANE_NAME_BRIGHTNESS), QString::number(r.brightness));
            if (r.setContrast)
                h->set(QStringLiteral(SANE_NAME_CONTRAST), QString::number(r.contrast));
            if (r.setThreshold)
                h->set(QStringLiteral(SANE_NAME_THRESHOLD), QString::number(r.threshold));
            double dpi = r.resolution;
            h->getNumber(SANE_NAME_SCAN_RESOLUTION, dpi);
            for (int page = 0;; ++page) {
                for (const auto& [before, name, value] : r.optionsBeforePage)
                    if (before == page)
                        h->set(name, value);
                const LibraryThreads started;
                const SANE_Status status = sane().sane_start(h->get());
                ScannerThread::alive();
                if (status == SANE_STATUS_NO_DOCS && !batch.pages.isEmpty()) {
                    batch.feederEmpty = true;
                    publish();
                    break;
                }
                if (status != SANE_STATUS_GOOD) {
                    batch.error = text(sane().sane_strstatus(status));
                    publish();
                    break;
                }
                QString error;
                const QImage image = readFrame(h->get(), error);
                if (image.isNull()) {
                    batch.error = error;
                    publish();
                    // The page ended early: the backend's reader thread may be
                    // only starting. Backends built on the SANE thread helper
                    // cancel it asynchronously in sane_cancel, and a cancel
                    // landing inside the allocator leaves it locked for good
                    // (the next allocation then never returns). The cancel
                    // waits until the reader has ended or blocks writing its
                    // data, where the cancel is harmless.
                    if (!started.Settle(kReaderSettleMs))
                        qWarning("Scanner: the backend's threads did not come to rest; the batch is cancelled anyway");
                    break;
                }
                batch.pages << image;
                batch.dpi << qRound(dpi);
                publish();
                if (!r.feeder)
                    break;
            }
            // Every batch ends here, also after an error.
            sane().sane_cancel(h->get());
            return batch;
        });
    }

    std::shared_ptr<std::atomic<bool>> initialised_; // sane_init succeeded
    ScannerThread thread_;
};

std::atomic<Scanner*> g_scanner{nullptr};

} // namespace

std::unique_ptr<Scanner> MakeSaneScanner() { return std::make_unique<SaneScanner>(); }

namespace {
// The SANE layer, made on first use. It is ended (sane_exit on its thread)
// when the application object goes, while the backends are still whole:
// ending it among the static destructors crashes some backends. Without an
// application object it is left to the end of the process.
std::mutex g_saneMutex;
std::unique_ptr<Scanner>* g_sane = new std::unique_ptr<Scanner>;

void endSane() {
    std::unique_ptr<Scanner> ending;
    {
        std::lock_guard lock(g_saneMutex);
        ending = std::move(*g_sane);
    }
}
} // namespace

Scanner& scanner() {
    if (Scanner* s = g_scanner.load())
        return *s;
    std::lock_guard lock(g_saneMutex);
    if (!*g_sane) {
        *g_sane = MakeSaneScanner();
        if (QCoreApplication::instance())
            qAddPostRoutine(endSane);
    }
    return **g_sane;
}

void setScanner(Scanner* s) { g_scanner.store(s); }

QList<ScannerDevice> ScriptedScanner::Devices() {
    QList<ScannerDevice> list;
    for (const Device& d : devices)
        list << d.device;
    return list;
}

ScannerCaps ScriptedScanner::Capabilities(const QString& device) {
    for (const Device& d : devices)
        if (d.device.name == device)
            return d.caps;
    throw std::runtime_error("Invalid argument");
}

ScanBatch ScriptedScanner::Scan(const ScanRequest& request) {
    requests << request;
    ScanBatch batch;
    for (const Device& d : devices)
        if (d.device.name == request.device) {
            for (const QImage& page : d.pages) {
                batch.pages << page;
                batch.dpi << (request.resolution > 0 ? request.resolution : 200);
                if (!request.feeder)
                    return batch;
            }
            batch.error = d.errorAfterPages;
            batch.feederEmpty = d.errorAfterPages.isEmpty();
            return batch;
        }
    batch.error = QStringLiteral("Invalid argument");
    return batch;
}

} // namespace plat
