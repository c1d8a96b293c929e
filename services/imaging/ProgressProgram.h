#pragma once

#include <QString>
#include <memory>

class QProcess;

// Shows the "Please wait" program (plovan-progress in the program folder,
// started by absolute path) for its lifetime: ended by terminate, then kill.
// A missing program is skipped and logged once per run.
class ProgressProgram {
public:
    ProgressProgram();
    ~ProgressProgram();
    ProgressProgram(const ProgressProgram&) = delete;
    ProgressProgram& operator=(const ProgressProgram&) = delete;

    bool running() const;
    // The program's path (the program folder of the running program).
    static QString Path();
    // Another path for tests ("" restores the default).
    static void SetPath(const QString& path);

private:
    std::unique_ptr<QProcess> process_;
};
