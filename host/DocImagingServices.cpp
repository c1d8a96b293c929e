#include "host/DocImagingServices.h"

namespace {
DocImagingFactory& factory() {
    static DocImagingFactory f;
    return f;
}
} // namespace

void setDocImagingFactory(DocImagingFactory f) { factory() = std::move(f); }

DocImagingFrame* createDocImagingFrame(QWidget* parent) { return factory() ? factory()(parent) : nullptr; }
