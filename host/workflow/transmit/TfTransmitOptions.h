#pragma once

#include <QDialog>

class QPushButton;

// "Transmit Options": send only the current registration (result 1, the
// default button), all ready registrations (6) or nothing (2).
class TfTransmitOptions : public QDialog {
public:
    explicit TfTransmitOptions(QWidget* parent = nullptr);

    QPushButton *btnCurrent, *btnAll, *btnCancel;
};
