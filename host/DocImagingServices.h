#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QAbstractButton;
class QWidget;

// The document-imaging frame as the entry form's Documents page uses it. The
// frame sits in the services layer and registers its factory here
// (setDocImagingFactory); without one the page shows no frame.
class DocImagingFrame {
public:
    enum class Button { Scan, Delete, Save };

    virtual ~DocImagingFrame() = default;
    virtual QWidget* widget() = 0;
    // Loads the deal's pages: the fetch step, then the show step.
    virtual void LoadTransaction(const QString& baseDir, const QString& control) = 0;
    // The frame's own handlers of the three buttons the form wraps.
    virtual void bbScanClick() = 0;
    virtual void bbDeleteClick() = 0;
    virtual void bbSaveImagesClick() = 0;
    // The button the form connects to its wrapper (the frame leaves it
    // unconnected).
    virtual QAbstractButton* button(Button which) = 0;
    virtual int PageCount() const = 0;
    virtual QString Control() const = 0;
    virtual QString BundleID() const = 0;
    virtual bool SaveOk() const = 0;
    virtual QString SaveMessage() const = 0;
    // Stops a load in progress (checked before every page).
    virtual void SetCancelled(bool cancelled) = 0;
    // The two steps of a load apart, for a loader thread: FetchStep runs off
    // the GUI thread (no widget, no table) and returns the step that shows
    // its result on the GUI thread. Default: nothing is fetched, the show
    // step is the whole load.
    using ShowStep = std::function<void()>;
    virtual ShowStep FetchStep(const QString& baseDir, const QString& control, const std::atomic<bool>& cancelled) {
        (void)cancelled;
        return [this, baseDir, control] { LoadTransaction(baseDir, control); };
    }
    // The busy flag: while set, a load ends at once (set when the form closes).
    virtual bool Busy() const { return false; }
};

using DocImagingFactory = std::function<DocImagingFrame*(QWidget* parent)>;

// Registers the factory (empty: none). The frame made is owned by its parent.
void setDocImagingFactory(DocImagingFactory factory);
// A new frame, or nullptr while no factory is registered.
DocImagingFrame* createDocImagingFrame(QWidget* parent);
